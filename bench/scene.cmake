mira_bench(scene DEPS mira_scene)
