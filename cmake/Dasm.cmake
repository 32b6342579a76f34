# vcs_dasm(<target-name> <source.asm> [OUTPUT_DIR dir])
# Assembles a 6502 source with dasm into <output>/<name>.bin (plain image, -f3), with its
# listing <name>.lst and symbol file <name>.sym beside it (the debugger reads both).
find_program(DASM_EXECUTABLE dasm)
set(VCS_ROM_DIR "${CMAKE_BINARY_DIR}/roms")
file(MAKE_DIRECTORY "${VCS_ROM_DIR}")
function(vcs_dasm name source)
  if(NOT DASM_EXECUTABLE)
    message(FATAL_ERROR "dasm is needed to assemble ${source}")
  endif()
  get_filename_component(src "${source}" ABSOLUTE)
  get_filename_component(srcdir "${src}" DIRECTORY)
  set(out "${VCS_ROM_DIR}/${name}.bin")
  # Shared include files beside the source: an edit re-assembles every ROM.
  file(GLOB includes CONFIGURE_DEPENDS "${srcdir}/*.h" "${srcdir}/*.inc")
  add_custom_command(OUTPUT "${out}"
    COMMAND sh -c "\"${DASM_EXECUTABLE}\" \"${src}\" -f3 \"-o${out}\" \"-I${srcdir}\" \"-l${VCS_ROM_DIR}/${name}.lst\" \"-s${VCS_ROM_DIR}/${name}.sym\" > \"${VCS_ROM_DIR}/${name}.log\" || { cat \"${VCS_ROM_DIR}/${name}.log\"; exit 1; }"
    DEPENDS "${src}" ${includes}
    WORKING_DIRECTORY "${srcdir}"
    COMMENT "dasm ${name}"
    VERBATIM)
  add_custom_target(rom_${name} ALL DEPENDS "${out}")
  set_property(GLOBAL APPEND PROPERTY VCS_ROMS rom_${name})
endfunction()
