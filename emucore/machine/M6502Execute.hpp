#ifndef M6502_EXECUTE_HPP
#define M6502_EXECUTE_HPP

// The instruction set, written once for both interpreters. Only M6502High.cpp and
// M6502Low.cpp include this file; each instantiates M6502::run with its bus policy:
//
//   uInt8 read(cpu, uInt16 address, uInt16 prev)  an access both interpreters perform;
//   void  write(cpu, uInt16 address, uInt8 v, uInt16 prev)  prev is the address of the
//                                         access before it (M6502High counts a repeat)
//   uInt8 readNext(cpu, uInt16 address)   the same, at an address known to differ from
//   void  writeNext(cpu, uInt16 address, uInt8 v)   the previous access's (an
//                                         instruction's next byte, the next stack byte)
//   uInt8 readAgain(cpu, uInt16 address)  ... known to be the previous access's
//   void  writeAgain(cpu, uInt16 address, uInt8 v)
//   kCodePage                             instruction bytes are read through the code
//                                         page (M6502KeptBus::codeHit; M6502Low), else
//                                         as any read (M6502High)
//   void  countFetch(uInt16 address, uInt16 prev), countFetchNext(),
//         countFetchAgain()               the accounting of read, readNext and readAgain
//                                         alone, for an instruction byte read through
//                                         the code page
//   void  dummyRead(cpu, uInt16 address, uInt16 prev)  a chip cycle whose value is
//                                         ignored (M6502High only; M6502Low skips it)
//   void  dummyReadNext(cpu, uInt16 address)  one at the byte after the opcode
//   void  dummyReadBeforeWrite(cpu, uInt16 address, uInt16 prev)  one a write follows
//                                         (indexed stores)
//   void  dummyWrite(cpu, uInt16 address, uInt8 v)  the unchanged write-back of a
//                                         read-modify-write, at the address just read
//                                         (M6502High only)
//   uInt8 readIndexed(cpu, uInt16 uncarried, uInt16 effective, uInt16 prev)  the read
//                                         of an indexed absolute or (indirect),Y read
//   uInt16 branch(cpu, uInt16 pc, uInt16 target)  a taken branch's extra cycles; the
//                                         address of its last access
//   void  fetched(uInt32 cycles)          right after the opcode fetch, with the
//                                         opcode's base system cycles
//   void  halt(uInt8& executionStatus)    one of the twelve halting opcodes
//   void  skipped(uInt32 accesses)        accesses of skipped timer-wait iterations
//                                         (counted by M6502High); kEveryCycle: the
//                                         policy performs the dummy reads
//   void  flush(cpu, uInt16 last), resume(cpu)  at an instruction boundary the loop
//                                         may leave or serve an interrupt at: write back
//                                         what the policy keeps in registers (last: the
//                                         address of the latest access), and take the
//                                         bus byte back afterwards (M6502KeptBus)
//   uInt16 lastAddress(cpu)               the latest access's address when run starts
//
// The CPU is passed to every access (rather than kept in the policy) so that one
// register holds it. A, X, Y, SP, PC, N, Z and C live in locals for the whole call: a
// byte stored through a page's direct pointer may alias any member, so member
// registers would be reloaded after every write. They are copied back before
// returning; V, B, D and I, used rarely, stay in their members.

#include "M6502.hpp"
#include "M6532.hpp"
#include "PageAccess.hpp"
#include "System.hpp"
#include "Device.hpp"

#include <algorithm>

// The bus accesses are forced inline into the interpreter loop. Sanitizer builds call
// them instead: the same code, in a loop small enough to instrument in reasonable time.
// (GCC names a sanitizer build by a macro, clang through __has_feature.)
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define M6502_CLANG_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(M6502_CLANG_SANITIZER)
#define M6502_SANITIZER_BUILD 1
#define M6502_INLINE inline __attribute__((noinline))
#else
#define M6502_SANITIZER_BUILD 0
#define M6502_INLINE inline __attribute__((always_inline))
#endif

namespace m6502detail {

// Decimal ADC: the result and carry follow the chip's digit arithmetic for every
// operand (for valid BCD it equals the BCD-table sum); V comes from the result's sign
// against both operands (N and Z from the result, set by the caller).
M6502_INLINE void adcDecimal(uInt8& a, uInt8 m, bool& v, bool& c)
{
  uInt32 low = (a & 0x0F) + (m & 0x0F) + (c ? 1 : 0);
  if(low > 0x09)
    low = ((low + 0x06) & 0x0F) + 0x10;
  uInt32 sum = (a & 0xF0) + (m & 0xF0) + low;
  if(sum > 0x9F)
    sum += 0x60;
  const uInt8 r = uInt8(sum);
  c = sum > 0xFF;
  v = ((a ^ r) & 0x80) && ((m ^ r) & 0x80);
  a = r;
}

// Decimal SBC: digit arithmetic as the chip; carry is "no borrow" of the binary
// difference; V (and, by the caller, N and Z) from the result as for ADC.
M6502_INLINE void sbcDecimal(uInt8& a, uInt8 m, bool& v, bool& c)
{
  const int borrow = c ? 0 : 1;
  int low = (a & 0x0F) - (m & 0x0F) - borrow;
  if(low < 0)
    low = ((low - 0x06) & 0x0F) - 0x10;
  int diff = (a & 0xF0) - (m & 0xF0) + low;
  if(diff < 0)
    diff -= 0x60;
  const uInt8 r = uInt8(diff);
  c = int(a) >= int(m) + borrow;
  v = ((a ^ r) & 0x80) && ((m ^ r) & 0x80);
  a = r;
}

M6502_INLINE void adcBinary(uInt8& a, uInt8 m, bool& v, bool& c)
{
  const uInt32 sum = a + m + (c ? 1 : 0);
  v = (~(a ^ m) & (a ^ sum) & 0x80) != 0;
  c = sum > 0xFF;
  a = uInt8(sum);
}

// The console's bus: 13 address lines in 64-byte pages, one system cycle per processor
// cycle. run's threaded form takes all of it as constants.
constexpr uInt32 kConsoleAddressMask = 0x1FFF;
constexpr uInt32 kConsolePageShift = 6;
constexpr uInt32 kConsolePages = (kConsoleAddressMask + 1) >> kConsolePageShift;

static_assert(kConsolePages == M6502::kConsoleBusPages, "room for the console's tables");

inline bool isConsoleBus(const System::Geometry& g, uInt32 systemCyclesPerProcessorCycle)
{
  return g.addressMask == kConsoleAddressMask && g.pageShift == kConsolePageShift &&
         g.pokeTable == g.peekTable + kConsolePages && systemCyclesPerProcessorCycle == 1;
}

}  // namespace m6502detail

// What both bus policies share: the bus shape, and the bookkeeping of an access kept
// in the loop's registers. As members of System, the clock and the data-bus byte would
// be stored on every access and reloaded after every store through a page pointer
// (which may alias them); here they are written back (flush) before any device is
// called and at every instruction boundary the loop may leave at, so devices and
// callers see them exactly as if they were kept up to date.
// kConsole: the console's bus shape (isConsoleBus) as constants (run in the threaded
// form); otherwise it comes from the bus and the CPU (run in the compact form). Policy
// (CRTP) adds its own flush.
template<class Policy, bool kConsole>
struct M6502KeptBus
{
  System& system;
  const uInt32 busCyclesPerAccess;
  const System::Geometry busGeometry;
  uInt32 pendingCycles;   // processed but not yet added to the system clock
  uInt8 dataBus;
  static constexpr bool kThreaded = kConsole;

  M6502KeptBus(System& s, uInt32 cyclesPerAccess, const System::Geometry& g)
    : system(s), busCyclesPerAccess(cyclesPerAccess), busGeometry(g), pendingCycles(0),
      dataBus(s.getDataBusState())
  {
  }

  // As constants, each lookup is a fixed shift and mask, the poke table an offset from
  // the peek table and each clock step an immediate, leaving registers for the rest.
  // Policy::kTablesInCpu: the tables are taken at their fixed offset from the CPU
  // (Policy::tablesIn; the same ones, as the caller checked); M6502High's loop has no
  // register to spare for them.
  M6502_INLINE System::Geometry geometry([[maybe_unused]] M6502& cpu) const
  {
    using namespace m6502detail;
    const uintptr_t* peekTable = busGeometry.peekTable;
    if constexpr(Policy::kTablesInCpu)
      peekTable = Policy::tablesIn(cpu);
    if constexpr(kConsole)
      return System::Geometry{busGeometry.table, peekTable,
                              peekTable + kConsolePages, kConsoleAddressMask,
                              kConsolePageShift, (1u << kConsolePageShift) - 1};
    else
      return busGeometry;
  }
  M6502_INLINE uInt32 cyclesPerAccess() const { return kConsole ? 1 : busCyclesPerAccess; }

  M6502_INLINE void flushSystem()
  {
    system.incrementCycles(pendingCycles);
    pendingCycles = 0;
    system.setDataBusState(dataBus);
  }
  // Takes the bus byte back after code that used the System directly.
  M6502_INLINE void resume(M6502&) { dataBus = system.getDataBusState(); }

  // kDummy: a dummy read, marked for the device as one whose value nothing sees when
  // `discarded` (see M6502HighBus::dummyRead).
  template<bool kDummy = false>
  M6502_INLINE uInt8 peek(M6502& cpu, uInt16 address, bool discarded = false)
  {
    const System::Geometry g = geometry(cpu);
    const uInt32 masked = uInt32(address) & g.addressMask;
    const uintptr_t direct = g.peekTable[masked >> g.pageShift];
    if(direct)
      dataBus = *reinterpret_cast<const uInt8*>(direct + masked);
    else
      peekDevice<kDummy>(cpu, address, *g.table[masked >> g.pageShift].device, discarded);
    return dataBus;
  }
  // A read that the page's device answers.
  template<bool kDummy = false>
  M6502_INLINE void peekDevice(M6502& cpu, uInt16 address, Device& device, bool discarded = false)
  {
    static_cast<Policy&>(*this).flush(cpu, address);
    if constexpr(kDummy)
    {
      system.setDiscardedRead(discarded);
      dataBus = device.peek(address);
      system.setDiscardedRead(false);
    }
    else
      dataBus = device.peek(address);
  }
  // Instruction bytes. The page the program runs in is kept (M6502::CodePage): while it
  // runs there, opcodes and operands are read through the page's direct pointer without
  // looking the page up (codeHit, at each of the loop's fetch sites). An opcode from
  // another page goes to codeMiss, in one place of the loop, which reads it as any read
  // and keeps its page: as the code page when it has a direct pointer, else as the
  // device page, whose device the next fetches there call without the lookup
  // (codeOnDevice, readCodeDevice); an operand elsewhere is read as any read. Any
  // change of the page table (a bank switch, which happens in a hot spot's or a
  // coprocessor's access, never in a direct one) makes the System forget both pages
  // (M6502::pageTableChanged); the loop reads them from memory after any call or store,
  // so a switch in the middle of an instruction is seen by its next fetch. A page served
  // by its device (hot spots, fast fetch, generated code) is called at each of its
  // fetches as before; a direct page is plain memory, so code in RAM that the program
  // rewrites is read as it is now.
  M6502_INLINE bool codeHit(M6502& cpu, uInt16 address, uInt8& byte)
  {
    const System::Geometry g = geometry(cpu);
    const M6502::CodePage& code = cpu.myCodePage;
    if(__builtin_expect((uInt32(address) >> g.pageShift) != code.page, 0))
      return false;
    byte = dataBus = *reinterpret_cast<const uInt8*>(code.base + address);
    return true;
  }
  M6502_INLINE bool codeOnDevice(M6502& cpu, uInt16 address) const
  {
    return (uInt32(address) >> geometry(cpu).pageShift) == cpu.myCodePage.devicePage;
  }
  M6502_INLINE uInt8 readCodeDevice(M6502& cpu, uInt16 address)
  {
    peekDevice(cpu, address, *cpu.myCodePage.device);
    return dataBus;
  }
  M6502_INLINE uInt8 codeMiss(M6502& cpu, uInt16 address)
  {
    const System::Geometry g = geometry(cpu);
    M6502::CodePage& code = cpu.myCodePage;
    const uInt32 masked = uInt32(address) & g.addressMask;
    const uInt32 index = masked >> g.pageShift;
    const uintptr_t direct = g.peekTable[index];
    if(direct)
    {
      // code.base + address is the byte for every address of this (unmasked) page.
      code.page = uInt32(address) >> g.pageShift;
      code.base = direct + masked - address;
      dataBus = *reinterpret_cast<const uInt8*>(direct + masked);
    }
    else
    {
      Device& device = *g.table[index].device;
      code.devicePage = uInt32(address) >> g.pageShift;
      code.device = &device;
      peekDevice(cpu, address, device);
    }
    return dataBus;
  }
  M6502_INLINE void poke(M6502& cpu, uInt16 address, uInt8 value)
  {
    const System::Geometry g = geometry(cpu);
    const uInt32 masked = uInt32(address) & g.addressMask;
    const uintptr_t direct = g.pokeTable[masked >> g.pageShift];
    if(direct)
      *reinterpret_cast<uInt8*>(direct + masked) = value;
    else
    {
      static_cast<Policy&>(*this).flush(cpu, address);
      g.table[masked >> g.pageShift].device->poke(address, value);
    }
    dataBus = value;
  }
};

// ---- addressing modes ------------------------------------------------------------
// A_xxx computes `address` for a write or read-modify-write, and `before`, the address
// of the access before the one at `address`; R_xxx reads `operand` at `address`.
#define A_ZP \
  const uInt16 address = OPERAND(); const uInt16 before = uInt16(rPC - 1)
#define A_ZPI(index) \
  uInt16 address, before; \
  { const uInt8 base_ = OPERAND(); bus.dummyRead(*this, base_, uInt16(rPC - 1)); \
    before = base_; address = uInt8(base_ + (index)); }
#define A_ABS \
  uInt16 address; \
  { const uInt16 low_ = OPERAND(); address = uInt16(low_ | (OPERAND() << 8)); } \
  const uInt16 before = uInt16(rPC - 1)
#define A_INDX \
  uInt16 address, before; \
  { uInt8 ptr_ = OPERAND(); bus.dummyRead(*this, ptr_, uInt16(rPC - 1)); \
    const uInt8 at_ = uInt8(ptr_ + rX); const uInt16 low_ = bus.read(*this, at_, ptr_); \
    before = uInt8(at_ + 1); address = uInt16(low_ | (bus.readNext(*this, before) << 8)); }
// Indexed writes and read-modify-writes always read the uncarried address first
// (DUMMY: dummyRead, or dummyReadBeforeWrite in the stores' forms A_ABSI_W, A_INDY_W).
#define A_ABSI_WITH(index, DUMMY) \
  uInt16 address, before; \
  { const uInt16 low_ = OPERAND(); const uInt16 high_ = uInt16(OPERAND() << 8); \
    const uInt16 sum_ = uInt16(low_ + (index)); \
    before = uInt16(high_ | (sum_ & 0xFF)); bus.DUMMY(*this, before, uInt16(rPC - 1)); address = uInt16(high_ + sum_); }
#define A_INDY_WITH(DUMMY) \
  uInt16 address, before; \
  { const uInt8 ptr_ = OPERAND(); const uInt16 low_ = bus.read(*this, ptr_, uInt16(rPC - 1)); \
    const uInt8 ptrHigh_ = uInt8(ptr_ + 1); const uInt16 high_ = uInt16(bus.readNext(*this, ptrHigh_) << 8); \
    const uInt16 sum_ = uInt16(low_ + rY); \
    before = uInt16(high_ | (sum_ & 0xFF)); bus.DUMMY(*this, before, ptrHigh_); address = uInt16(high_ + sum_); }
#define A_ABSI(index) A_ABSI_WITH(index, dummyRead)
#define A_INDY        A_INDY_WITH(dummyRead)
#define A_ABSI_W(index) A_ABSI_WITH(index, dummyReadBeforeWrite)
#define A_INDY_W      A_INDY_WITH(dummyReadBeforeWrite)

#define R_IMM  const uInt8 operand = OPERAND()
#define R_ZP   A_ZP; const uInt8 operand = bus.read(*this, address, before)
#define R_ZPX  A_ZPI(rX); const uInt8 operand = bus.read(*this, address, before)
#define R_ZPY  A_ZPI(rY); const uInt8 operand = bus.read(*this, address, before)
#define R_ABS  A_ABS; const uInt8 operand = bus.read(*this, address, before)
#define R_INDX A_INDX; const uInt8 operand = bus.read(*this, address, before)
#define R_ABSI(index) \
  uInt8 operand; uInt16 address; \
  { const uInt16 low_ = OPERAND(); const uInt16 high_ = uInt16(OPERAND() << 8); \
    const uInt16 sum_ = uInt16(low_ + (index)); address = uInt16(high_ + sum_); \
    operand = bus.readIndexed(*this, uInt16(high_ | (sum_ & 0xFF)), address, uInt16(rPC - 1)); }
#define R_ABSX R_ABSI(rX)
#define R_ABSY R_ABSI(rY)
#define R_INDY \
  uInt8 operand; uInt16 address; \
  { const uInt8 ptr_ = OPERAND(); const uInt16 low_ = bus.read(*this, ptr_, uInt16(rPC - 1)); \
    const uInt8 ptrHigh_ = uInt8(ptr_ + 1); const uInt16 high_ = uInt16(bus.readNext(*this, ptrHigh_) << 8); \
    const uInt16 sum_ = uInt16(low_ + rY); address = uInt16(high_ + sum_); \
    operand = bus.readIndexed(*this, uInt16(high_ | (sum_ & 0xFF)), address, ptrHigh_); }

// Read-modify-write: read, write the value back unchanged, write the result.
#define RMW(OP) \
  { uInt8 value = bus.read(*this, address, before); bus.dummyWrite(*this, address, value); OP(value); \
    bus.writeAgain(*this, address, value); }

// ---- operations --------------------------------------------------------------------
// N and Z live in one value, set from an instruction's result with one move:
// Z is (low byte == 0), N is bit 7 or bit 8. Bit 8 carries N when N and Z are set
// independently (BIT, PLP, RTI): 0x100 is "N and Z", 0x01 "neither".
#define SET_NZ(v)   { rNZ = uInt8(v); }
#define SET_N_Z(n, z) { rNZ = uInt16(((n) ? 0x100 : 0) | ((z) ? 0 : 1)); }
#define FLAG_N      ((rNZ & 0x180) != 0)
#define FLAG_NOTZ   ((rNZ & 0xFF) != 0)
#define LOCAL_PS()  uInt8((FLAG_N ? 0x80 : 0) | (V ? 0x40 : 0) | 0x20 | (B ? 0x10 : 0) | \
                          (D ? 0x08 : 0) | (I ? 0x04 : 0) | (FLAG_NOTZ ? 0 : 0x02) | (fC ? 0x01 : 0))
#define SET_LOCAL_PS(ps) \
  { const uInt8 ps_ = (ps); SET_N_Z(ps_ & 0x80, ps_ & 0x02); V = ps_ & 0x40; B = ps_ & 0x10; \
    D = ps_ & 0x08; I = ps_ & 0x04; fC = ps_ & 0x01; }
#define STACK        uInt16(0x0100 | rSP)
// The first push or the stack's dummy read, after the access at prev.
#define PUSH(v, prev)      { bus.write(*this, STACK, (v), (prev)); rSP = uInt8(rSP - 1); }
#define STACK_DUMMY(prev)  bus.read(*this, STACK, (prev))
// A push after a push, and every pull (it follows the stack's dummy read or a pull):
// the next stack byte, never the address just accessed. LAST_STACK: the latest.
#define PUSH_NEXT(v) { bus.writeNext(*this, STACK, (v)); rSP = uInt8(rSP - 1); }
#define PULL()       (rSP = uInt8(rSP + 1), bus.readNext(*this, STACK))
#define LAST_PUSHED  uInt16(0x0100 | uInt8(rSP + 1))

#define DO_ORA(m) { rA |= (m); SET_NZ(rA); }
#define DO_AND(m) { rA &= (m); SET_NZ(rA); }
#define DO_EOR(m) { rA ^= (m); SET_NZ(rA); }
#define DO_LDA(m) { rA = (m); SET_NZ(rA); }
#define DO_LDX(m) { rX = (m); SET_NZ(rX); }
#define DO_LDY(m) { rY = (m); SET_NZ(rY); }
#define DO_LAX(m) { rA = rX = (m); SET_NZ(rA); }
#define DO_ADC(m) \
  { if(D) m6502detail::adcDecimal(rA, (m), V, fC); \
    else m6502detail::adcBinary(rA, (m), V, fC); \
    SET_NZ(rA); }
#define DO_SBC(m) \
  { if(D) m6502detail::sbcDecimal(rA, (m), V, fC); \
    else m6502detail::adcBinary(rA, uInt8(~(m)), V, fC); \
    SET_NZ(rA); }
#define DO_COMPARE(reg, m) \
  { const uInt8 m_ = (m); fC = (reg) >= m_; SET_NZ((reg) - m_); }
#define DO_CMP(m) DO_COMPARE(rA, m)
#define DO_CPX(m) DO_COMPARE(rX, m)
#define DO_CPY(m) DO_COMPARE(rY, m)
#define DO_BIT(m) { const uInt8 m_ = (m); SET_N_Z(m_ & 0x80, (rA & m_) == 0); V = m_ & 0x40; }
#define DO_NOP(m) { (void)(m); }

#define DO_ASL(v) { fC = (v) & 0x80; v = uInt8((v) << 1); SET_NZ(v); }
#define DO_LSR(v) { fC = (v) & 0x01; v = uInt8((v) >> 1); SET_NZ(v); }
#define DO_ROL(v) { const bool c_ = (v) & 0x80; v = uInt8(((v) << 1) | (fC ? 1 : 0)); fC = c_; SET_NZ(v); }
#define DO_ROR(v) { const bool c_ = (v) & 0x01; v = uInt8(((v) >> 1) | (fC ? 0x80 : 0)); fC = c_; SET_NZ(v); }
#define DO_INC(v) { v = uInt8((v) + 1); SET_NZ(v); }
#define DO_DEC(v) { v = uInt8((v) - 1); SET_NZ(v); }

// Undocumented read-modify-writes: a shift or step of memory, then an ALU operation.
#define DO_SLO(v) { DO_ASL(v); DO_ORA(v); }
#define DO_RLA(v) { DO_ROL(v); DO_AND(v); }
#define DO_SRE(v) { DO_LSR(v); DO_EOR(v); }
#define DO_RRA(v) { DO_ROR(v); DO_ADC(v); }
#define DO_DCP(v) { v = uInt8((v) - 1); DO_CMP(v); }
#define DO_ISB(v) { v = uInt8((v) + 1); DO_SBC(v); }

// A branch taken five bytes back may close a timer-wait loop (a 3-byte read and the
// branch): timerWait looks.
#define BRANCH(cond) \
  { const uInt8 offset_ = OPERAND(); \
    if(cond) { const uInt16 target_ = uInt16(rPC + offset_ - ((offset_ & 0x80) << 1)); \
               const uInt16 last_ = bus.branch(*this, rPC, target_); rPC = target_; \
               if(__builtin_expect(offset_ == 0xFB, 0)) { waitLast = last_; goto timerWait; } \
               NEXT_AFTER(last_); } } \
  NEXT_DISTINCT

// ---- dispatch ----------------------------------------------------------------------
// Each opcode's code is reached through a table of label addresses. In the threaded
// form each opcode ends with its own copy of the boundary check, fetch and dispatch
// (NEXT_*): one indirect jump per opcode predicts far better than a single shared one.
// The compact form (buses of another shape than the console's, which nothing in this
// system builds but tests do) shares one copy: the same steps, a fraction of the code.
#define L(opcode) op_##opcode:
// The fetch comes after the access at `last` (NEXT_AFTER); after the instruction's
// next byte (NEXT_DISTINCT: immediates, branches not taken, RTS); or again at the
// byte an implied instruction's dummy read fetched (NEXT_AGAIN). The boundary takes
// the latest access's address along (boundaryLast).
#define DISPATCH \
  { bus.fetched(myInstructionSystemCycleTable[opcode]); goto *dispatchTable[opcode]; }
// The instruction byte at rPC after the one before it (rPC moves on): an operand.
#define OPERAND() \
  ({ uInt8 byte_; \
     if constexpr(!Bus::kCodePage) byte_ = bus.readNext(*this, rPC); \
     else if(__builtin_expect(bus.codeHit(*this, rPC, byte_), 1)) bus.countFetchNext(); \
     else if(bus.codeOnDevice(*this, rPC)) { bus.countFetchNext(); byte_ = bus.readCodeDevice(*this, rPC); } \
     else byte_ = bus.readNext(*this, rPC); \
     ++rPC; byte_; })
// The opcode at rPC (rPC moves on); COUNT is its accounting.
#define FETCH_OPCODE(COUNT, READ) \
  { if constexpr(!Bus::kCodePage) { opcode = READ; DISPATCH; } \
    else \
    { COUNT; if(__builtin_expect(bus.codeHit(*this, rPC, opcode), 1)) { ++rPC; DISPATCH; } \
      if(bus.codeOnDevice(*this, rPC)) { opcode = bus.readCodeDevice(*this, rPC++); DISPATCH; } \
      goto opcodeMiss; } }
#define FETCH_AFTER(last) FETCH_OPCODE(bus.countFetch(rPC, (last)), bus.read(*this, rPC++, (last)))
#define NEXT_WITH(last, FETCH) \
  { if constexpr(kThreaded) \
    { if(__builtin_expect(--myBudget == 0, 0)) { boundaryLast = (last); goto boundary; } \
      FETCH; } \
    else \
    { boundaryLast = (last); goto nextInstruction; } }
#define NEXT_AFTER(last) NEXT_WITH(last, FETCH_AFTER(last))
#define NEXT_DISTINCT \
  NEXT_WITH(uInt16(rPC - 1), FETCH_OPCODE(bus.countFetchNext(), bus.readNext(*this, rPC++)))
#define NEXT_AGAIN NEXT_WITH(rPC, FETCH_OPCODE(bus.countFetchAgain(), bus.readAgain(*this, rPC++)))

// The eight modes of an ALU column: opcodes e1 e5 e9 eD o1 o5 o9 oD for the row
// digits e (even) and o (odd).
#define CASES_ALU(e, o, DO) \
  L(0x##e##1) { R_INDX; DO(operand); NEXT_AFTER(address); } \
  L(0x##e##5) { R_ZP;   DO(operand); NEXT_AFTER(address); } \
  L(0x##e##9) { R_IMM;  DO(operand); NEXT_DISTINCT; } \
  L(0x##e##D) { R_ABS;  DO(operand); NEXT_AFTER(address); } \
  L(0x##o##1) { R_INDY; DO(operand); NEXT_AFTER(address); } \
  L(0x##o##5) { R_ZPX;  DO(operand); NEXT_AFTER(address); } \
  L(0x##o##9) { R_ABSY; DO(operand); NEXT_AFTER(address); } \
  L(0x##o##D) { R_ABSX; DO(operand); NEXT_AFTER(address); }
// Shifts and steps of memory: e6 eE o6 oE.
#define CASES_RMW(e, o, DO) \
  L(0x##e##6) { A_ZP;       RMW(DO); NEXT_AFTER(address); } \
  L(0x##e##E) { A_ABS;      RMW(DO); NEXT_AFTER(address); } \
  L(0x##o##6) { A_ZPI(rX);  RMW(DO); NEXT_AFTER(address); } \
  L(0x##o##E) { A_ABSI(rX); RMW(DO); NEXT_AFTER(address); }
// The undocumented read-modify-write column: e3 e7 eF o3 o7 oB oF.
#define CASES_UNDOC_RMW(e, o, DO) \
  L(0x##e##3) { A_INDX;     RMW(DO); NEXT_AFTER(address); } \
  L(0x##e##7) { A_ZP;       RMW(DO); NEXT_AFTER(address); } \
  L(0x##e##F) { A_ABS;      RMW(DO); NEXT_AFTER(address); } \
  L(0x##o##3) { A_INDY;     RMW(DO); NEXT_AFTER(address); } \
  L(0x##o##7) { A_ZPI(rX);  RMW(DO); NEXT_AFTER(address); } \
  L(0x##o##B) { A_ABSI(rY); RMW(DO); NEXT_AFTER(address); } \
  L(0x##o##F) { A_ABSI(rX); RMW(DO); NEXT_AFTER(address); }
// An implied instruction whose body makes no access; IMPLIED_STACK's body ends in one
// whose address it gives.
#define IMPLIED(body) { bus.dummyReadNext(*this, rPC); body; NEXT_AGAIN; }
#define IMPLIED_STACK(body, last) { bus.dummyReadNext(*this, rPC); body; NEXT_AFTER(last); }
#define M6502_LABEL_ROW(r) \
  &&op_0x##r##0, &&op_0x##r##1, &&op_0x##r##2, &&op_0x##r##3, &&op_0x##r##4, &&op_0x##r##5, \
  &&op_0x##r##6, &&op_0x##r##7, &&op_0x##r##8, &&op_0x##r##9, &&op_0x##r##A, &&op_0x##r##B, \
  &&op_0x##r##C, &&op_0x##r##D, &&op_0x##r##E, &&op_0x##r##F

template<class Bus>
M6502_INLINE bool M6502::knownNotTimerWait(const Bus& bus, uInt16 pc, uInt8 branchOpcode)
{
  const System::Geometry g = bus.geometry(*this);
  const uInt32 masked = uInt32(pc) & g.addressMask;
  const uintptr_t direct = g.peekTable[masked >> g.pageShift];
  if(!direct)
    return false;
  const uInt8* site = reinterpret_cast<const uInt8*>(direct + masked);
  const NotTimerWait& known = notTimerWaitSlot(site);
  return known.site == site && known.branchOpcode == branchOpcode;
}

template<class Bus>
bool M6502::run(uInt32 number, Bus& busArgument)
{
  constexpr bool kThreaded = Bus::kThreaded;
  static const void* const dispatchTable[256] = {
    M6502_LABEL_ROW(0), M6502_LABEL_ROW(1), M6502_LABEL_ROW(2), M6502_LABEL_ROW(3),
    M6502_LABEL_ROW(4), M6502_LABEL_ROW(5), M6502_LABEL_ROW(6), M6502_LABEL_ROW(7),
    M6502_LABEL_ROW(8), M6502_LABEL_ROW(9), M6502_LABEL_ROW(A), M6502_LABEL_ROW(B),
    M6502_LABEL_ROW(C), M6502_LABEL_ROW(D), M6502_LABEL_ROW(E), M6502_LABEL_ROW(F)
  };
  // A local copy: its fields stay in registers (a byte store cannot alias a local).
  Bus bus = busArgument;
  uInt8 rA = A, rX = X, rY = Y, rSP = SP, opcode = IR;
  uInt16 rPC = PC;
  uInt16 rNZ = 0;
  SET_N_Z(N, !notZ);
  bool fC = C;
  bool result;
  uInt16 boundaryLast = bus.lastAddress(*this);   // see NEXT_WITH
  uInt16 waitLast = 0;                            // the branch's last access, for timerWait

  // A stop request ends only the execute it was made in; a fatal error and pending
  // interrupt requests persist.
  myExecutionStatus &= uInt8(~StopExecutionBit);
  myBudget = number;
  myHeldBudget = 0;
  pageTableChanged();   // looked up afresh in each run

boundary:
  number = myBudget + myHeldBudget;
  if(myExecutionStatus != 0 || number == 0)
  {
    bus.flush(*this, boundaryLast);
    // Interrupt service at the instruction boundary, through the bus directly.
    // A non-maskable request goes first; a maskable one waits for the next boundary
    // then, and is dropped when I is set.
    uInt16 vector = 0;
    if(myExecutionStatus & NonmaskableInterruptBit)
    {
      myExecutionStatus &= uInt8(~NonmaskableInterruptBit);
      vector = 0xFFFA;
    }
    else if(myExecutionStatus & MaskableInterruptBit)
    {
      myExecutionStatus &= uInt8(~MaskableInterruptBit);
      if(!I)
        vector = 0xFFFE;
    }
    if(vector != 0)
    {
      mySystem->incrementCycles(7 * mySystemCyclesPerProcessorCycle);
      mySystem->poke(uInt16(0x0100 | rSP), uInt8(rPC >> 8)); rSP = uInt8(rSP - 1);
      mySystem->poke(uInt16(0x0100 | rSP), uInt8(rPC));      rSP = uInt8(rSP - 1);
      mySystem->poke(uInt16(0x0100 | rSP), uInt8(LOCAL_PS() & ~0x10)); rSP = uInt8(rSP - 1);
      D = false;
      if(vector == 0xFFFE)
        I = true;
      const uInt16 low = mySystem->peek(vector);
      rPC = uInt16(low | (mySystem->peek(uInt16(vector + 1)) << 8));
    }

    if(myExecutionStatus & StopExecutionBit) { result = true; goto done; }
    if(myExecutionStatus & FatalErrorBit)    { result = false; goto done; }
    if(number == 0)                          { result = true; goto done; }
    bus.resume(*this);
  }
  myBudget = number;
  myHeldBudget = 0;
  if(myExecutionStatus != 0)   // a request made while an interrupt was served
    holdBudget();
  FETCH_AFTER(boundaryLast);

  // The opcodes; each ends in a NEXT.
  {
    CASES_ALU(0, 1, DO_ORA)
    CASES_ALU(2, 3, DO_AND)
    CASES_ALU(4, 5, DO_EOR)
    CASES_ALU(6, 7, DO_ADC)
    CASES_ALU(A, B, DO_LDA)
    CASES_ALU(C, D, DO_CMP)
    CASES_ALU(E, F, DO_SBC)
    L(0xEB) { R_IMM; DO_SBC(operand); NEXT_DISTINCT; }

    // STA
    L(0x81) { A_INDX;     bus.write(*this, address, rA, before); NEXT_AFTER(address); }
    L(0x85) { A_ZP;       bus.write(*this, address, rA, before); NEXT_AFTER(address); }
    L(0x8D) { A_ABS;      bus.write(*this, address, rA, before); NEXT_AFTER(address); }
    L(0x91) { A_INDY_W;     bus.write(*this, address, rA, before); NEXT_AFTER(address); }
    L(0x95) { A_ZPI(rX);  bus.write(*this, address, rA, before); NEXT_AFTER(address); }
    L(0x99) { A_ABSI_W(rY); bus.write(*this, address, rA, before); NEXT_AFTER(address); }
    L(0x9D) { A_ABSI_W(rX); bus.write(*this, address, rA, before); NEXT_AFTER(address); }
    // STX, STY
    L(0x86) { A_ZP;       bus.write(*this, address, rX, before); NEXT_AFTER(address); }
    L(0x8E) { A_ABS;      bus.write(*this, address, rX, before); NEXT_AFTER(address); }
    L(0x96) { A_ZPI(rY);  bus.write(*this, address, rX, before); NEXT_AFTER(address); }
    L(0x84) { A_ZP;       bus.write(*this, address, rY, before); NEXT_AFTER(address); }
    L(0x8C) { A_ABS;      bus.write(*this, address, rY, before); NEXT_AFTER(address); }
    L(0x94) { A_ZPI(rX);  bus.write(*this, address, rY, before); NEXT_AFTER(address); }

    // LDX, LDY
    L(0xA2) { R_IMM;  DO_LDX(operand); NEXT_DISTINCT; }
    L(0xA6) { R_ZP;   DO_LDX(operand); NEXT_AFTER(address); }
    L(0xAE) { R_ABS;  DO_LDX(operand); NEXT_AFTER(address); }
    L(0xB6) { R_ZPY;  DO_LDX(operand); NEXT_AFTER(address); }
    L(0xBE) { R_ABSY; DO_LDX(operand); NEXT_AFTER(address); }
    L(0xA0) { R_IMM;  DO_LDY(operand); NEXT_DISTINCT; }
    L(0xA4) { R_ZP;   DO_LDY(operand); NEXT_AFTER(address); }
    L(0xAC) { R_ABS;  DO_LDY(operand); NEXT_AFTER(address); }
    L(0xB4) { R_ZPX;  DO_LDY(operand); NEXT_AFTER(address); }
    L(0xBC) { R_ABSX; DO_LDY(operand); NEXT_AFTER(address); }

    // CPX, CPY, BIT
    L(0xE0) { R_IMM; DO_CPX(operand); NEXT_DISTINCT; }
    L(0xE4) { R_ZP;  DO_CPX(operand); NEXT_AFTER(address); }
    L(0xEC) { R_ABS; DO_CPX(operand); NEXT_AFTER(address); }
    L(0xC0) { R_IMM; DO_CPY(operand); NEXT_DISTINCT; }
    L(0xC4) { R_ZP;  DO_CPY(operand); NEXT_AFTER(address); }
    L(0xCC) { R_ABS; DO_CPY(operand); NEXT_AFTER(address); }
    L(0x24) { R_ZP;  DO_BIT(operand); NEXT_AFTER(address); }
    L(0x2C) { R_ABS; DO_BIT(operand); NEXT_AFTER(address); }

    // Shifts and steps of memory, then their accumulator and register forms
    CASES_RMW(0, 1, DO_ASL)
    CASES_RMW(2, 3, DO_ROL)
    CASES_RMW(4, 5, DO_LSR)
    CASES_RMW(6, 7, DO_ROR)
    CASES_RMW(C, D, DO_DEC)
    CASES_RMW(E, F, DO_INC)
    L(0x0A) IMPLIED(DO_ASL(rA));
    L(0x2A) IMPLIED(DO_ROL(rA));
    L(0x4A) IMPLIED(DO_LSR(rA));
    L(0x6A) IMPLIED(DO_ROR(rA));
    L(0xE8) IMPLIED(DO_INC(rX));
    L(0xC8) IMPLIED(DO_INC(rY));
    L(0xCA) IMPLIED(DO_DEC(rX));
    L(0x88) IMPLIED(DO_DEC(rY));

    // Transfers and flags
    L(0xAA) IMPLIED(rX = rA; SET_NZ(rX));
    L(0x8A) IMPLIED(rA = rX; SET_NZ(rA));
    L(0xA8) IMPLIED(rY = rA; SET_NZ(rY));
    L(0x98) IMPLIED(rA = rY; SET_NZ(rA));
    L(0xBA) IMPLIED(rX = rSP; SET_NZ(rX));
    L(0x9A) IMPLIED(rSP = rX);
    L(0x18) IMPLIED(fC = false);
    L(0x38) IMPLIED(fC = true);
    L(0x58) IMPLIED(I = false);
    L(0x78) IMPLIED(I = true);
    L(0xB8) IMPLIED(V = false);
    L(0xD8) IMPLIED(D = false);
    L(0xF8) IMPLIED(D = true);
    L(0xEA) IMPLIED((void)0);

    // Branches
    L(0x10) BRANCH(!FLAG_N);
    L(0x30) BRANCH(FLAG_N);
    L(0x50) BRANCH(!V);
    L(0x70) BRANCH(V);
    L(0x90) BRANCH(!fC);
    L(0xB0) BRANCH(fC);
    L(0xD0) BRANCH(FLAG_NOTZ);
    L(0xF0) BRANCH(!FLAG_NOTZ);

    // Jumps and the stack
    L(0x4C)
    {
      const uInt16 low = OPERAND();
      const uInt16 high = rPC;
      rPC = uInt16(low | (OPERAND() << 8));
      NEXT_AFTER(high);
    }
    L(0x6C)
    {
      A_ABS;
      const uInt16 low = bus.read(*this, address, before);
      // The pointer's high byte is read without carrying into the next page.
      const uInt16 high = uInt16((address & 0xFF00) | ((address + 1) & 0x00FF));
      rPC = uInt16(low | (bus.readNext(*this, high) << 8));
      NEXT_AFTER(high);
    }
    L(0x20)
    {
      const uInt16 low = OPERAND();
      STACK_DUMMY(uInt16(rPC - 1));
      // The first push goes where the dummy read was.
      bus.writeAgain(*this, STACK, uInt8(rPC >> 8)); rSP = uInt8(rSP - 1);
      PUSH_NEXT(uInt8(rPC));
      const uInt16 high = rPC;
      if constexpr(!Bus::kCodePage)
        rPC = uInt16(low | (bus.read(*this, high, LAST_PUSHED) << 8));
      else
      {
        uInt8 highByte;
        if(__builtin_expect(bus.codeHit(*this, high, highByte), 1))
          bus.countFetch(high, LAST_PUSHED);
        else
          highByte = bus.read(*this, high, LAST_PUSHED);
        rPC = uInt16(low | (highByte << 8));
      }
      NEXT_AFTER(high);
    }
    L(0x60)
    {
      bus.dummyReadNext(*this, rPC);
      STACK_DUMMY(rPC);
      const uInt16 low = PULL();
      rPC = uInt16(low | (PULL() << 8));
      bus.read(*this, rPC++, STACK);
      NEXT_DISTINCT;
    }
    L(0x40)
    {
      bus.dummyReadNext(*this, rPC);
      STACK_DUMMY(rPC);
      SET_LOCAL_PS(PULL());
      const uInt16 low = PULL();
      rPC = uInt16(low | (PULL() << 8));
      NEXT_AFTER(STACK);
    }
    L(0x00)
    {
      OPERAND();
      B = true;
      PUSH(uInt8(rPC >> 8), uInt16(rPC - 1));
      PUSH_NEXT(uInt8(rPC));
      PUSH_NEXT(LOCAL_PS());
      I = true;
      // The vector is never in the stack's page.
      const uInt16 low = bus.readNext(*this, 0xFFFE);
      rPC = uInt16(low | (bus.readNext(*this, 0xFFFF) << 8));
      NEXT_AFTER(0xFFFF);
    }
    L(0x48) IMPLIED_STACK(PUSH(rA, rPC), LAST_PUSHED);
    // The byte pushed by PHP always has bit 4 set, as the chip pushes it.
    L(0x08) IMPLIED_STACK(PUSH(uInt8(LOCAL_PS() | 0x10), rPC), LAST_PUSHED);
    L(0x68) IMPLIED_STACK(STACK_DUMMY(rPC); rA = PULL(); SET_NZ(rA), STACK);
    L(0x28) IMPLIED_STACK(STACK_DUMMY(rPC); SET_LOCAL_PS(PULL()), STACK);

    // ---- undocumented ----
    CASES_UNDOC_RMW(0, 1, DO_SLO)
    CASES_UNDOC_RMW(2, 3, DO_RLA)
    CASES_UNDOC_RMW(4, 5, DO_SRE)
    CASES_UNDOC_RMW(6, 7, DO_RRA)
    CASES_UNDOC_RMW(C, D, DO_DCP)
    CASES_UNDOC_RMW(E, F, DO_ISB)

    // sax: store A & X
    L(0x83) { A_INDX;    bus.write(*this, address, uInt8(rA & rX), before); NEXT_AFTER(address); }
    L(0x87) { A_ZP;      bus.write(*this, address, uInt8(rA & rX), before); NEXT_AFTER(address); }
    L(0x8F) { A_ABS;     bus.write(*this, address, uInt8(rA & rX), before); NEXT_AFTER(address); }
    L(0x97) { A_ZPI(rY); bus.write(*this, address, uInt8(rA & rX), before); NEXT_AFTER(address); }
    // lax: A = X = M
    L(0xA3) { R_INDX; DO_LAX(operand); NEXT_AFTER(address); }
    L(0xA7) { R_ZP;   DO_LAX(operand); NEXT_AFTER(address); }
    L(0xAF) { R_ABS;  DO_LAX(operand); NEXT_AFTER(address); }
    L(0xB3) { R_INDY; DO_LAX(operand); NEXT_AFTER(address); }
    L(0xB7) { R_ZPY;  DO_LAX(operand); NEXT_AFTER(address); }
    L(0xBF) { R_ABSY; DO_LAX(operand); NEXT_AFTER(address); }

    L(0x0B) L(0x2B)  // anc
    { R_IMM; DO_AND(operand); fC = FLAG_N; NEXT_DISTINCT; }
    L(0x4B)  // asr
    {
      R_IMM;
      const uInt8 t = uInt8(rA & operand);
      fC = t & 0x01;
      rA = uInt8(t >> 1);
      SET_NZ(rA);
      NEXT_DISTINCT;
    }
    L(0x6B)  // arr
    {
      R_IMM;
      const uInt8 t = uInt8(rA & operand);
      rA = uInt8((fC ? 0x80 : 0) | (t >> 1));
      SET_NZ(rA);   // N = the old carry, now bit 7
      V = (rA ^ t) & 0x40;
      if(!D)
        fC = t & 0x80;
      else
      {
        if((t & 0x0F) + (t & 0x01) > 5)
          rA = uInt8(((rA + 6) & 0x0F) | (rA & 0xF0));
        if((t & 0xF0) + (t & 0x10) > 0x50)
        {
          fC = true;
          rA = uInt8(rA + 0x60);
        }
        else
          fC = false;
      }
      NEXT_DISTINCT;
    }
    L(0x8B) { R_IMM; DO_LDA(uInt8((rA | 0xEE) & rX & operand)); NEXT_DISTINCT; }  // ane
    L(0xAB) { R_IMM; DO_LAX(uInt8((rA | 0xEE) & operand)); NEXT_DISTINCT; }       // lxa
    L(0xCB)  // sbx
    {
      R_IMM;
      const uInt8 ax = uInt8(rA & rX);
      fC = ax >= operand;
      rX = uInt8(ax - operand);
      SET_NZ(rX);
      NEXT_DISTINCT;
    }
    // sha, shs, shx, shy: store a register & (high byte of the effective address + 1)
    L(0x93) { A_INDY_W;     bus.write(*this, address, uInt8(rA & rX & ((address >> 8) + 1)), before); NEXT_AFTER(address); }
    L(0x9F) { A_ABSI_W(rY); bus.write(*this, address, uInt8(rA & rX & ((address >> 8) + 1)), before); NEXT_AFTER(address); }
    L(0x9B)
    {
      A_ABSI_W(rY);
      rSP = uInt8(rA & rX);
      bus.write(*this, address, uInt8(rSP & ((address >> 8) + 1)), before);
      NEXT_AFTER(address);
    }
    L(0x9E) { A_ABSI_W(rY); bus.write(*this, address, uInt8(rX & ((address >> 8) + 1)), before); NEXT_AFTER(address); }
    L(0x9C) { A_ABSI_W(rX); bus.write(*this, address, uInt8(rY & ((address >> 8) + 1)), before); NEXT_AFTER(address); }
    L(0xBB)  // las
    {
      R_ABSY;
      rA = rX = rSP = uInt8(operand & rSP);
      SET_NZ(rA);
      NEXT_AFTER(address);
    }

    // nop: reads its operand and, in memory modes, the addressed byte
    L(0x80) L(0x82) L(0x89) L(0xC2) L(0xE2) { R_IMM; DO_NOP(operand); NEXT_DISTINCT; }
    L(0x04) L(0x44) L(0x64) { R_ZP; DO_NOP(operand); NEXT_AFTER(address); }
    L(0x14) L(0x34) L(0x54) L(0x74) L(0xD4) L(0xF4) { R_ZPX; DO_NOP(operand); NEXT_AFTER(address); }
    L(0x0C) { R_ABS; DO_NOP(operand); NEXT_AFTER(address); }
    L(0x1C) L(0x3C) L(0x5C) L(0x7C) L(0xDC) L(0xFC) { R_ABSX; DO_NOP(operand); NEXT_AFTER(address); }
    L(0x1A) L(0x3A) L(0x5A) L(0x7A) L(0xDA) L(0xFA) IMPLIED((void)0);

    // The halting opcodes
    L(0x02) L(0x12) L(0x22) L(0x32) L(0x42) L(0x52)
    L(0x62) L(0x72) L(0x92) L(0xB2) L(0xD2) L(0xF2)
    {
      bus.halt(myExecutionStatus);
      if(myExecutionStatus != 0)
        holdBudget();
      NEXT_DISTINCT;   // after the fetch alone
    }
  }

  // The branch just taken went back to rPC. When that is a timer-wait loop, the
  // iterations before the one whose read leaves it are skipped (within the budget:
  // two instructions each, after this branch's): the clock and the access count move
  // on, the registers take the last skipped read's value, and the RIOT takes the
  // skipped reads' side effects. The bus byte is the branch's last one, as after each
  // iteration. The leaving iteration then runs as usual.
timerWait:
  // (With the status clear, no budget is held.)
  if(mySkipTimerWaits && myExecutionStatus == 0 && myBudget > 2 && !knownNotTimerWait(bus, rPC, opcode))
  {
    TimerWait wait;
    if(findTimerWait(rPC, opcode, Bus::kEveryCycle, rA, fC, wait))
    {
      constexpr uInt32 kMostIterations = 1u << 16;
      const uInt32 perAccess = bus.cyclesPerAccess();
      const uInt32 period = wait.period * perAccess;
      // The read is the loop's fourth cycle.
      const uInt32 firstRead = bus.system.cycles() + bus.pendingCycles + 4 * perAccess;
      uInt8 value = 0;
      const uInt32 skipped = wait.riot->waitReads(
          wait.address, firstRead, period, std::min((myBudget - 1) / 2, kMostIterations),
          wait.mask, wait.whileNonzero, value);
      if(skipped != 0)
      {
        bus.pendingCycles += skipped * period;
        bus.skipped(skipped * wait.accesses);
        myBudget -= 2 * skipped;
        mySkippedWaitIterations += skipped;
        switch(wait.readOpcode)
        {
          case 0xAD: DO_LDA(value); break;
          case 0xAE: DO_LDX(value); break;
          case 0xAC: DO_LDY(value); break;
          default:   DO_BIT(value); break;
        }
      }
    }
  }
  NEXT_AFTER(waitLast);

  // An opcode fetch outside the code page (FETCH_OPCODE), counted already.
opcodeMiss: __attribute__((unused));
  opcode = bus.codeMiss(*this, rPC++);
  DISPATCH;

nextInstruction: __attribute__((unused));   // reached in the compact form only
  --myBudget;
  goto boundary;

done:
  myBudget = myHeldBudget = 0;
  A = rA; X = rX; Y = rY; SP = rSP; IR = opcode; PC = rPC;
  N = FLAG_N; notZ = FLAG_NOTZ; C = fC;
  return result;
}

#undef A_ZP
#undef A_ZPI
#undef A_ABS
#undef A_INDX
#undef A_ABSI_WITH
#undef A_INDY_WITH
#undef A_ABSI
#undef A_INDY
#undef A_ABSI_W
#undef A_INDY_W
#undef R_IMM
#undef R_ZP
#undef R_ZPX
#undef R_ZPY
#undef R_ABS
#undef R_INDX
#undef R_ABSI
#undef R_ABSX
#undef R_ABSY
#undef R_INDY
#undef RMW
#undef SET_NZ
#undef SET_N_Z
#undef FLAG_N
#undef SET_N_Z
#undef FLAG_NOTZ
#undef LOCAL_PS
#undef SET_LOCAL_PS
#undef PUSH
#undef PUSH_NEXT
#undef PULL
#undef STACK
#undef STACK_DUMMY
#undef LAST_PUSHED
#undef DO_ORA
#undef DO_AND
#undef DO_EOR
#undef DO_LDA
#undef DO_LDX
#undef DO_LDY
#undef DO_LAX
#undef DO_ADC
#undef DO_SBC
#undef DO_COMPARE
#undef DO_CMP
#undef DO_CPX
#undef DO_CPY
#undef DO_BIT
#undef DO_NOP
#undef DO_ASL
#undef DO_LSR
#undef DO_ROL
#undef DO_ROR
#undef DO_INC
#undef DO_DEC
#undef DO_SLO
#undef DO_RLA
#undef DO_SRE
#undef DO_RRA
#undef DO_DCP
#undef DO_ISB
#undef BRANCH
#undef CASES_ALU
#undef CASES_RMW
#undef CASES_UNDOC_RMW
#undef IMPLIED
#undef IMPLIED_STACK
#undef L
#undef DISPATCH
#undef OPERAND
#undef FETCH_OPCODE
#undef FETCH_AFTER
#undef NEXT_WITH
#undef NEXT_AFTER
#undef NEXT_DISTINCT
#undef NEXT_AGAIN
#undef M6502_LABEL_ROW

#endif
