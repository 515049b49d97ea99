#include <QByteArray>

// These tests see only the fonts fonts.conf names, so they draw the same on any machine. Set
// before the application starts, when the font list is read.
namespace {
const bool kNamedFonts = [] {
    return qputenv("FONTCONFIG_FILE", QByteArray(PRESENZO_SOURCE_DIR "/tests/reportengine/fonts.conf"));
}();
}  // namespace
