mira_fuzz(scene_record DEPS mira_scene)
