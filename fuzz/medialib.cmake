pkg_check_modules(FUZZ_VORBIS REQUIRED IMPORTED_TARGET vorbisenc vorbisfile vorbis ogg)
foreach(target wav ogg_open)
  mira_fuzz(${target} DEPS mira_medialib PkgConfig::FUZZ_VORBIS)
  # The in-memory caller stream of the tests.
  target_sources(fuzz_${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/medialib/sound_files.cpp)
  target_include_directories(fuzz_${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endforeach()

# Video and Windows Media containers through the caller-stream I/O.
pkg_check_modules(FUZZ_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
mira_fuzz(video_open DEPS mira_medialib PkgConfig::FUZZ_VORBIS PkgConfig::FUZZ_FFMPEG)
target_sources(fuzz_video_open PRIVATE ${PROJECT_SOURCE_DIR}/tests/medialib/sound_files.cpp)
target_include_directories(fuzz_video_open PRIVATE ${PROJECT_SOURCE_DIR}/tests)
