pkg_check_modules(PIXMAN IMPORTED_TARGET pixman-1)
if(PIXMAN_FOUND)
  mira_bench(surface DEPS mira_graphics PkgConfig::PIXMAN)
endif()
