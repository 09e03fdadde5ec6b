# The folders of the tree in their one order, lowest first. A folder includes and links only
# folders before it in this list; a test folder (<folder>/tests) may also use its own
# folder's library and testsupport/. tools/check_layers.py reads this list and checks every
# quoted include of the tracked sources against it; orvex_folder() checks the links.
set(ORVEX_LAYERS
  core platform foundation i18n ui_base widgets
  updater scene ai_project ai_services
  dialog ai_ui ai_edit revirazo revirazo_ui plugin
  standin app bench)
