mira_fuzz(film DEPS mira_cinema)
