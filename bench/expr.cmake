pkg_check_modules(LUA54 QUIET IMPORTED_TARGET lua5.4)
if(LUA54_FOUND)
  mira_bench(expr DEPS mira_expr PkgConfig::LUA54)
endif()
