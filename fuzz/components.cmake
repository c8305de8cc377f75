mira_fuzz(map_file DEPS mira_components)
mira_fuzz(message_window DEPS mira_components)
mira_fuzz(history DEPS mira_components)
mira_fuzz(http_text DEPS mira_components)
