mira_fuzz(scene_record DEPS mira_components mira_scene)
