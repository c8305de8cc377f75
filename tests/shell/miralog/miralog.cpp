// A logging library for the tests: it writes what the player hands it to the file named at the
// start, marking each call, so that a test sees every call, its order and its arguments.
#include <cstdio>

namespace {
std::FILE* g_log = nullptr;
}

extern "C" {

__attribute__((visibility("default"))) void MiraLogInit(const char* file_name) {
  g_log = std::fopen(file_name, "w");
  if (g_log) std::fprintf(g_log, "init %s\n", file_name);
}

__attribute__((visibility("default"))) void MiraLogWrite(const char* line) {
  if (g_log) std::fprintf(g_log, "write %s\n", line);
}

__attribute__((visibility("default"))) void MiraLogFinal() {
  if (!g_log) return;
  std::fprintf(g_log, "final\n");
  std::fclose(g_log);
  g_log = nullptr;
}
}
