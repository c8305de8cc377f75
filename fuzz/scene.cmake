mira_fuzz(scene_record DEPS mira_scene mira_components)
