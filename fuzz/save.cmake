mira_fuzz(game_save DEPS mira_script mira_tables mira_components mira_scene)
