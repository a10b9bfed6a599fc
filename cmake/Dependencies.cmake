# Every dependency comes from a Debian package; scripts/install-deps.sh installs them.
find_package(Qt6 6.2 REQUIRED COMPONENTS Core Gui Widgets Network SerialPort PrintSupport Test)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
# Debian's libcups2-dev has no pkg-config file: header and library are found directly.
find_path(CUPS_INCLUDE_DIR cups/cups.h REQUIRED)
find_library(CUPS_LIBRARY cups REQUIRED)
add_library(Cups::Cups UNKNOWN IMPORTED)
set_target_properties(Cups::Cups PROPERTIES IMPORTED_LOCATION "${CUPS_LIBRARY}"
                      INTERFACE_INCLUDE_DIRECTORIES "${CUPS_INCLUDE_DIR}")
pkg_check_modules(MODBUS REQUIRED IMPORTED_TARGET libmodbus)
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
find_library(ZINT_LIBRARY zint REQUIRED)
add_library(Zint::Zint UNKNOWN IMPORTED)
set_target_properties(Zint::Zint PROPERTIES IMPORTED_LOCATION "${ZINT_LIBRARY}"
                      INTERFACE_INCLUDE_DIRECTORIES "${ZINT_INCLUDE_DIR}")
find_package(GTest REQUIRED)
if(TESSANO_BENCH)
  find_package(benchmark REQUIRED)
endif()
include(GoogleTest)
