mira_bench(shell DEPS mira_shell)
# The demo game from the build tree, and the program itself for the start-up time.
target_compile_definitions(bench_shell PRIVATE MIRA_DEMO_GAME="${PROJECT_BINARY_DIR}/demo/game"
                                               MIRAPLAYER_PATH="$<TARGET_FILE:miraplayer>")
add_dependencies(bench_shell demo_game miraplayer)
