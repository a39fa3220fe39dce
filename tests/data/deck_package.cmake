# The deck package tests make their packages with the same libraries.
target_link_libraries(orvane_data_tests PRIVATE PkgConfig::LIBZIP PkgConfig::SQLITE3 PkgConfig::LIBZSTD)
