pkg_check_modules(BENCH_VORBIS IMPORTED_TARGET vorbisenc vorbisfile vorbis ogg)
if(BENCH_VORBIS_FOUND)
  mira_bench(media DEPS mira_medialib PkgConfig::BENCH_VORBIS)
  target_sources(bench_media PRIVATE ${PROJECT_SOURCE_DIR}/tests/medialib/sound_files.cpp)
  target_include_directories(bench_media PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The frame loop with streaming sounds: the player's own code, with the library loaded by name.
  target_sources(bench_media PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/bench_media_frame.cpp)
  target_link_libraries(bench_media PRIVATE mira_shell mira_build)
  target_compile_definitions(bench_media PRIVATE MIRA_LIBRARY_DIR="$<TARGET_FILE_DIR:mira>/")
  add_dependencies(bench_media mira)
  # Video and Windows Media: clips made by FFmpeg's encoders, FFmpeg's own decode as reference.
  pkg_check_modules(BENCH_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
  target_sources(bench_media PRIVATE ${PROJECT_SOURCE_DIR}/bench/bench_video.cpp
                                     ${PROJECT_SOURCE_DIR}/tests/medialib/media_files.cpp)
  target_link_libraries(bench_media PRIVATE PkgConfig::BENCH_FFMPEG)
endif()
