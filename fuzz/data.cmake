mira_fuzz(archive_dir DEPS mira_data)
mira_fuzz(install_data DEPS mira_data)
