# The Debian package of a line PC (cpack -G DEB, see scripts/package.sh). Everything goes
# below /usr: programs in bin, our run-time libraries in lib/tessano/plugins (where the
# station looks beside its bin folder), the user service in lib/systemd/user, server units
# in lib/systemd/system. The package has no maintainer scripts: nothing is written to a home
# folder or enabled at install time; the desktop's caches are refreshed by dpkg triggers.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessano)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Qorm)
set(CPACK_PACKAGE_CONTACT "Qorm Tessano <tessano@qorm.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "station controller of a printing-plate packing machine")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tessano takes in the barcode of every package of plates (line scanner, hand\n"
  "entry or the line's PLC), finds its job, batch and stack, queues it, has it\n"
  "marked by an inkjet or a label printer, and prints the pallet ticket when a\n"
  "pallet is full. The queue survives a restart. The package holds the station,\n"
  "tessano-cli, the user service that restarts the station after a crash, and an\n"
  "autostart entry for a kiosk login.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies from dpkg-shlibdeps; the rest by name: Qt's platform plugins come with
# libqt6gui6, the print service is wanted for tickets on paper.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, systemd")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, printer-driver-cups-pdf, postgresql-client")
set(CPACK_STRIP_FILES ON)
include(CPack)
