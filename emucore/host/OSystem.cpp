#include "OSystem.hpp"

#include "Console.hpp"
#include "Deserializer.hpp"
#include "EventHandler.hpp"
#include "FrameBuffer.hpp"
#include "MD5.hpp"
#include "PropertiesSet.hpp"
#include "SHA1.hpp"
#include "RegularFile.hpp"
#include "SaveKeyStore.hpp"
#include "Serializer.hpp"
#include "Settings.hpp"
#include "Sound.hpp"

#include <unzip.h>

#include <strings.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// Opens the archive through RegularFile (a FIFO or device is refused, never waited on);
// minizip reads and seeks the stdio stream as usual.
voidpf ZCALLBACK openArchive(voidpf, const char* filename, int mode)
{
  if((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
    return nullptr;
  return RegularFile::openStream(filename);
}

// A ROM image held in memory, read by minizip through these callbacks: the archive a
// libretro frontend hands over without a file behind it.
struct MemoryArchive
{
  const uInt8* data;
  uLong size;
  uLong position;
};

voidpf ZCALLBACK openMemory(voidpf opaque, const char*, int mode)
{
  if((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
    return nullptr;
  static_cast<MemoryArchive*>(opaque)->position = 0;
  return opaque;
}

uLong ZCALLBACK readMemory(voidpf, voidpf stream, void* buf, uLong size)
{
  MemoryArchive& m = *static_cast<MemoryArchive*>(stream);
  const uLong n = std::min(size, m.size - m.position);
  std::memcpy(buf, m.data + m.position, n);
  m.position += n;
  return n;
}

uLong ZCALLBACK writeMemory(voidpf, voidpf, const void*, uLong)
{
  return 0;
}

long ZCALLBACK tellMemory(voidpf, voidpf stream)
{
  return long(static_cast<MemoryArchive*>(stream)->position);
}

long ZCALLBACK seekMemory(voidpf, voidpf stream, uLong offset, int origin)
{
  MemoryArchive& m = *static_cast<MemoryArchive*>(stream);
  uLong base = 0;
  switch(origin)
  {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = m.position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = m.size; break;
    default: return -1;
  }
  if(offset > m.size - base)
    return -1;
  m.position = base + offset;
  return 0;
}

int ZCALLBACK closeMemory(voidpf, voidpf)
{
  return 0;
}

int ZCALLBACK errorMemory(voidpf, voidpf)
{
  return 0;
}

// Copies the open member (a Moviecart movie of `want` bytes) whole to a new temporary
// file, named in `path`, keeping its first 512 KB in `image`. False, and no file left,
// on a short read, a write error or a CRC mismatch.
bool copyMovieMember(unzFile zip, uLong want, std::unique_ptr<uInt8[]>& image, string& path)
{
  const char* dir = std::getenv("TMPDIR");
  string name = string(dir && *dir ? dir : "/tmp") + "/vcsplay-XXXXXX.mvc";
  std::vector<char> templ(name.begin(), name.end());
  templ.push_back('\0');
  const int fd = ::mkstemps(templ.data(), 4);
  if(fd < 0)
    return false;
  std::unique_ptr<uInt8[]> head(new uInt8[OSystem::kMaxRomSize]());
  std::vector<uInt8> chunk(65536);
  uLong got = 0;
  bool written = true;
  for(int n; written && (n = unzReadCurrentFile(zip, chunk.data(), unsigned(chunk.size()))) > 0; got += uLong(n))
  {
    if(got < OSystem::kMaxRomSize)
      std::memcpy(head.get() + got, chunk.data(), std::min<uLong>(uLong(n), OSystem::kMaxRomSize - got));
    written = ::write(fd, chunk.data(), size_t(n)) == n;
  }
  const bool closed = ::close(fd) == 0;
  if(!(written && closed && got == want && unzCloseCurrentFile(zip) == UNZ_OK))
  {
    ::unlink(templ.data());
    return false;
  }
  image = std::move(head);
  path = templ.data();
  return true;
}

// Reads the member chosen the way the loader documents it: the first ROM-named entry, or the last entry when none has such a name. An empty or oversized member, a
// short read or a CRC mismatch fails: a half-read image is never returned. With
// `movieFile`, a Moviecart movie larger than 512 KB is copied whole to a temporary file
// named there (it plays from that file) and its first 512 KB are the image.
// Returns 0 on failure, 1 on success; the archive is closed.
int readZipMember(unzFile zip, std::unique_ptr<uInt8[]>& image, uInt32& size, string& why,
                  string* movieFile = nullptr)
{
  int result = 0;
  why = "damaged archive";
  if(unzGoToFirstFile(zip) == UNZ_OK)
  {
    unz_file_info info;
    bool haveInfo = false, movie = false;
    for(;;)
    {
      char name[1024];
      if(unzGetCurrentFileInfo(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
      {
        haveInfo = false;
        break;
      }
      name[sizeof(name) - 1] = '\0';
      haveInfo = true;
      movie = std::strlen(name) >= 4 && strcasecmp(name + std::strlen(name) - 4, ".mvc") == 0;
      why = "damaged archive";
      if(OSystem::isRomFileName(name, std::strlen(name)))
        break;
      if(unzGoToNextFile(zip) != UNZ_OK)
        break;  // no such entry: the last one examined is taken
    }

    if(haveInfo && movie && movieFile && info.uncompressed_size > OSystem::kMaxRomSize)
    {
      const bool copied = unzOpenCurrentFile(zip) == UNZ_OK &&
                          copyMovieMember(zip, info.uncompressed_size, image, *movieFile);
      unzClose(zip);
      if(!copied)
        why = "movie could not be unpacked (damaged archive, or no room for its copy)";
      size = OSystem::kMaxRomSize;
      return copied ? 1 : 0;
    }
    if(haveInfo && info.uncompressed_size == 0)
      why = "empty file";
    else if(haveInfo && info.uncompressed_size > OSystem::kMaxRomSize)
      why = "member larger than 512 KB";
    if(haveInfo && info.uncompressed_size > 0 && info.uncompressed_size <= OSystem::kMaxRomSize &&
       unzOpenCurrentFile(zip) == UNZ_OK)
    {
      const uInt32 want = uInt32(info.uncompressed_size);
      // Never smaller than the largest plain image, so a scheme that copies a fixed
      // size from a short image reads zeros rather than past the buffer.
      std::unique_ptr<uInt8[]> buffer(new uInt8[OSystem::kMaxRomSize]());
      uInt32 got = 0;
      while(got < want)
      {
        int n = unzReadCurrentFile(zip, buffer.get() + got, want - got);
        if(n <= 0)
          break;
        got += uInt32(n);
      }
      // Closing the member checks its CRC once all of it was read.
      int closed = unzCloseCurrentFile(zip);
      if(got == want && closed == UNZ_OK)
      {
        image = std::move(buffer);
        size = want;
        result = 1;
      }
    }
  }
  unzClose(zip);
  return result;
}

// Returns -1 when the file is not a ZIP archive, else as readZipMember.
int readZipFile(const string& file, std::unique_ptr<uInt8[]>& image, uInt32& size, string& why,
                string* movieFile)
{
  zlib_filefunc_def io;
  fill_fopen_filefunc(&io);
  io.zopen_file = openArchive;
  unzFile zip = unzOpen2(file.c_str(), &io);
  if(!zip)
    return -1;
  return readZipMember(zip, image, size, why, movieFile);
}

// Returns -1 when the bytes are not a ZIP archive, else as readZipMember.
int readZipMemory(const uInt8* data, uInt32 length, std::unique_ptr<uInt8[]>& image,
                  uInt32& size, string& why)
{
  // Only an archive starts so (a member's header, or the end record of one without
  // members); anything else is a plain image (minizip would otherwise search the end
  // of any image for a directory record). A ".zip" name makes it an archive all the same.
  if(length < 4 || (std::memcmp(data, "PK\3\4", 4) != 0 && std::memcmp(data, "PK\5\6", 4) != 0))
    return -1;
  MemoryArchive archive{ data, length, 0 };
  zlib_filefunc_def io;
  io.zopen_file = openMemory;
  io.zread_file = readMemory;
  io.zwrite_file = writeMemory;
  io.ztell_file = tellMemory;
  io.zseek_file = seekMemory;
  io.zclose_file = closeMemory;
  io.zerror_file = errorMemory;
  io.opaque = &archive;
  unzFile zip = unzOpen2("", &io);
  if(!zip)
  {
    why = "damaged archive";
    return 0;
  }
  return readZipMember(zip, image, size, why);
}

bool readPlainFile(const string& file, std::unique_ptr<uInt8[]>& image, uInt32& size,
                   string& error)
{
  string bytes;
  if(!RegularFile::read(file, bytes, OSystem::kMaxRomSize, false, &error))
    return false;
  std::unique_ptr<uInt8[]> buffer(new uInt8[OSystem::kMaxRomSize]());
  std::memcpy(buffer.get(), bytes.data(), bytes.size());
  image = std::move(buffer);
  size = uInt32(bytes.size());
  return true;
}

// Whether a file minizip could not open was meant as an archive all the same: named
// ".zip", or (unless named as a ROM) starting with a ZIP record's signature ("PK\3\4",
// or "PK\5\6" for an archive without members). Such a file is a damaged archive,
// never a plain image.
bool meantAsArchive(const string& file)
{
  if(file.size() >= 4 && strncasecmp(file.c_str() + file.size() - 4, ".zip", 4) == 0)
    return true;
  if(OSystem::isRomFileName(file.c_str(), file.size()))
    return false;
  string head;
  if(!RegularFile::read(file, head, 4, false) || head.size() < 4)
    return false;
  return head.compare(0, 2, "PK") == 0 && ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

}  // namespace

bool OSystem::isRomFileName(const char* name, std::size_t length)
{
  static const char* const kExtensions[] = { ".rom", ".a26", ".bin", ".mvc" };
  if(!name || length < 4)
    return false;
  for(const char* ext : kExtensions)
    if(strncasecmp(name + length - 4, ext, 4) == 0)
      return true;
  return false;
}

OSystem::OSystem()
  : myEventHandler(nullptr),
    myFrameBuffer(nullptr),
    mySound(nullptr),
    mySettings(nullptr),
    myPropSet(nullptr),
    myConsole(nullptr),
    myFrameRate(0)
{
}

OSystem::~OSystem()
{
  if(!myMovieFile.empty())
    ::unlink(myMovieFile.c_str());
  delete myConsole;
  myConsole = nullptr;
  if(mySaveKeyStore)
    mySaveKeyStore->flush();
  delete mySaveKeyStore;
  mySaveKeyStore = nullptr;
  delete myFrameBuffer;
  myFrameBuffer = nullptr;
  delete mySound;
  mySound = nullptr;
}

bool OSystem::create()
{
  myFeatures += "Sound ";
  return true;
}

void OSystem::setDefaultJoyButtonMap()
{
  // A desktop host would map the first two joysticks' fire buttons here; the hosts of
  // this system feed all input through the frontend's key mapping instead.
}

void OSystem::setDefaultJoyAxisMap()
{
}

Settings* OSystem::makeSettings()
{
  return new Settings(this);
}

bool OSystem::createFrameBuffer()
{
  delete myFrameBuffer;
  myFrameBuffer = nullptr;
  myFrameBuffer = makeFrameBuffer();
  if(!myFrameBuffer)
    return false;
  if(mySettings)
    mySettings->setString("video", "soft");
  return true;
}

void OSystem::createSound()
{
  delete mySound;
  mySound = nullptr;
  mySound = makeSound();
}

bool OSystem::createConsole(const string& romfile)
{
  if(!romfile.empty())
    myRomFile = romfile;
  else if(myRomFile.empty())
  {
    std::cerr << "ERROR: Rom file not specified ..." << std::endl;
    return false;
  }

  string md5;
  uInt8* image = nullptr;
  int size = -1;
  if(!openROM(myRomFile, md5, &image, &size))
  {
    std::cerr << "ERROR: Couldn't open " << myRomFile << " ... (" << myOpenFailure << ")" << std::endl;
    return false;
  }
  std::unique_ptr<uInt8[]> imageOwner(image);  // the console keeps its own copy
  return assembleConsole(image, size, md5);
}

bool OSystem::createConsole(const string& name, const uInt8* data, uInt32 size)
{
  std::unique_ptr<uInt8[]> buffer;
  uInt32 length = 0;
  int zip = data ? readZipMemory(data, size, buffer, length, myOpenFailure) : -1;
  if(zip < 0 && name.size() >= 4 && strncasecmp(name.c_str() + name.size() - 4, ".zip", 4) == 0)
  {
    myOpenFailure = "damaged archive";
    zip = 0;
  }
  if(zip == 0)
  {
    std::cerr << "ERROR: Couldn't open " << name << " ... (" << myOpenFailure << ")" << std::endl;
    return false;
  }
  if(zip < 0)
  {
    // A plain image: its first 512 KiB, as from a file.
    length = std::min(size, kMaxRomSize);
    buffer.reset(new uInt8[kMaxRomSize]());
    if(data && length > 0)
      std::memcpy(buffer.get(), data, length);
  }
  myOpenFailure.clear();
  myRomFile = name;
  const string md5 = md5Hex(buffer.get(), length);
  registerImage(name, md5, buffer.get(), length);
  return assembleConsole(buffer.get(), int(length), md5);
}

bool OSystem::assembleConsole(const uInt8* image, int size, const string& md5)
{
  // No cartridge holds nothing; an empty image must not reach the type detection.
  if(size <= 0)
  {
    std::cerr << "ERROR: Couldn't open " << myRomFile << " ... (empty file)" << std::endl;
    return false;
  }

  // The running console is replaced only by one that assembled, so a game that cannot
  // be built never takes the current one down with it.
  std::unique_ptr<Console> console(new Console(image, uInt32(size), md5, *this));
  if(!console->isAssembled())
  {
    std::cerr << "ERROR: Couldn't create console for " << myRomFile << " ..." << std::endl;
    return false;
  }
  delete myConsole;
  myConsole = console.release();
  if(myEventHandler)
    myEventHandler->reset();
  if(image != myRomImage.data())
    myRomImage.assign(image, image + size);
  myRomMd5 = md5;
  return true;
}

bool OSystem::rebuildConsole()
{
  if(!myConsole || myRomImage.empty())
  {
    std::cerr << "ERROR: Rom file not specified ..." << std::endl;
    return false;
  }
  return assembleConsole(myRomImage.data(), int(myRomImage.size()), myRomMd5);
}

void OSystem::registerImage(const string& file, const string& md5, const uInt8* image, uInt32 size)
{
  if(!myPropSet)
    return;
  Properties props;
  myPropSet->find(md5, sha1Hex(image, size), props);
  if(props.get(Properties::Cartridge_Name) == "Untitled")
  {
    string::size_type slash = file.rfind('/');
    string name = (slash == string::npos) ? file : file.substr(slash + 1);
    props.set(Properties::Cartridge_MD5, md5);
    props.set(Properties::Cartridge_Name, name);
    myPropSet->insertRecord(props, true);
  }
}

bool OSystem::openROM(const string& file, string& md5, uInt8** image, int* size)
{
  std::unique_ptr<uInt8[]> buffer;
  uInt32 length = 0;
  // A file that is not a regular one (a FIFO, a device, a directory) is refused
  // before either reader touches it.
  const int probe = RegularFile::open(file, &myOpenFailure);
  if(probe < 0)
  {
    if(myOpenFailure == RegularFile::kNotRegular)
      std::cerr << "ERROR: " << file << " is " << myOpenFailure << std::endl;
    return false;
  }
  ::close(probe);
  string movie;
  int zip = readZipFile(file, buffer, length, myOpenFailure, &movie);
  // A movie unpacked from the archive plays from its temporary file, kept until the
  // next one (the cartridge holds it open).
  if(!myMovieFile.empty())
    ::unlink(myMovieFile.c_str());
  myMovieFile = movie;
  if(zip < 0 && meantAsArchive(file))
  {
    myOpenFailure = "damaged archive";
    zip = 0;
  }
  if(zip == 0)
    return false;
  if(zip < 0 && !readPlainFile(file, buffer, length, myOpenFailure))
    return false;
  myOpenFailure.clear();

  md5 = md5Hex(buffer.get(), length);
  registerImage(file, md5, buffer.get(), length);

  *image = buffer.release();
  *size = int(length);
  return true;
}

SaveKeyStore* OSystem::saveKeyStore()
{
  if(!mySaveKeyStore)
  {
    mySaveKeyStore = new SaveKeyStore;
    string path = mySettings ? mySettings->getString("savekey") : string();
    if(path.empty() && !myBaseDir.empty())
      path = myBaseDir + "/savekey.dat";
    if(!path.empty())
      mySaveKeyStore->open(path);
  }
  return mySaveKeyStore;
}

void OSystem::frameDone()
{
  if(!mySaveKeyStore)
    return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  mySaveKeyStore->tick(uInt64(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

void OSystem::setBaseDir(const string& dir)
{
  myBaseDir = dir;
  if(!directoryExists(myBaseDir))
    makeDirectory(myBaseDir);
}

void OSystem::setStateDir(const string& dir)
{
  myStateDir = dir;
  if(!directoryExists(myStateDir))
    makeDirectory(myStateDir);
}

bool OSystem::directoryExists(const string& dir) const
{
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool OSystem::makeDirectory(const string& dir) const
{
  return ::mkdir(dir.c_str(), 0777) == 0;
}

bool OSystem::saveState(const string& file)
{
  if(!myConsole || !myConsole->isAssembled())
    return false;
  Serializer out;
  if(!out.open(file))
    return false;
  const string& md5 = myConsole->properties().get(Properties::Cartridge_MD5);
  if(!myConsole->system().saveState(md5, out))
    return false;  // the temporary file is discarded; the old state file stays
  return out.commit();
}

bool OSystem::loadState(const string& file)
{
  if(!myConsole || !myConsole->isAssembled())
    return false;
  Deserializer in;
  if(!in.open(file))
    return false;
  const string& md5 = myConsole->properties().get(Properties::Cartridge_MD5);
  return myConsole->system().loadState(md5, in);
}
