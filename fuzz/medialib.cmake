pkg_check_modules(FUZZ_VORBIS REQUIRED IMPORTED_TARGET vorbisenc vorbisfile vorbis ogg)
foreach(target wav ogg_open)
  mira_fuzz(${target} DEPS mira_medialib PkgConfig::FUZZ_VORBIS)
  # The in-memory caller stream of the tests.
  target_sources(fuzz_${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/medialib/sound_files.cpp)
  target_include_directories(fuzz_${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endforeach()
