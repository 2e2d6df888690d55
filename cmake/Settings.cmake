# The only values of the programs that are settings: the About dialog's links.
# The defaults are placeholders under the reserved example domains; a
# distribution sets its own with -D at configure time.
set(QUILLMOOR_WEBSITE "https://quillmoor.example.org/" CACHE STRING "First web address shown in the About dialog")
set(QUILLMOOR_WEBSITE_MIRROR "https://quillmoor.example.net/" CACHE STRING "Second web address shown in the About dialog, for when the first one does not answer")
set(QUILLMOOR_EMAIL "faults@quillmoor.example.org" CACHE STRING "E-mail address for fault reports, shown in the About dialog")
