# The only values of the programs that are settings: the About dialog's links.
set(QUILLMOOR_WEBSITE "https://quillmoor-editors.example.org/" CACHE STRING "First web address shown in the About dialog")
set(QUILLMOOR_WEBSITE_MIRROR "https://mirror.quillmoor-editors.example.net/" CACHE STRING "Second web address shown in the About dialog")
set(QUILLMOOR_EMAIL "faults@quillmoor-editors.example.org" CACHE STRING "E-mail address for fault reports, shown in the About dialog")
