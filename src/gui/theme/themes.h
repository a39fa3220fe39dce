// The flat key palettes (short keys such as bg1, text2, accent) and the
// base stylesheet layer built over one of them.  The application always
// uses DARK; LIGHT serves only the companion chat window when the stored
// theme is "light".
#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace orvane::gui::theme {

// A mutable map from key to colour text, keys in a fixed order.  Looking up
// a missing key throws std::out_of_range.
class KeyPalette {
public:
    explicit KeyPalette(std::vector<std::pair<std::string, QString>> entries) : entries_(std::move(entries)) {}
    const QString& get(const std::string& key) const;
    const QString& operator[](const std::string& key) const { return get(key); }
    bool contains(const std::string& key) const;
    void set(const std::string& key, const QString& value);
    void erase(const std::string& key);
    std::vector<std::string> keys() const;

private:
    std::vector<std::pair<std::string, QString>> entries_;
};

namespace themes {

KeyPalette& DARK();
KeyPalette& LIGHT();
// LIGHT for "light", DARK for any other name (the palette itself).
KeyPalette& get_palette(const QString& name);
// The base stylesheet layer over a key palette.
QString build_style(const KeyPalette& p);
// Both palettes back to their stored values (tests only).
void reset_for_tests();

}  // namespace themes

}  // namespace orvane::gui::theme
