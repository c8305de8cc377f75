mira_fuzz(label_settings DEPS mira_text)
