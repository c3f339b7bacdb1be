// Linked into every fuzz target: a build that compiles the assertions out
// (NDEBUG, QT_NO_DEBUG) would fuzz with every Q_ASSERT and assert gone.
#include <QtGlobal>

#if defined(NDEBUG) || defined(QT_NO_DEBUG)
#error "fuzz targets need assertions: configure with CMAKE_BUILD_TYPE=Debug (fuzz/run.sh does)"
#endif
