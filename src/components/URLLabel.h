// SPDX-License-Identifier: GPL-3.0-or-later
// A label that works as a hyperlink: a second font while the pointer is over
// it, and a mouse press opens its address on the desktop.
#pragma once

#include <QColor>
#include <QFlags>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <cstdint>
#include <functional>

namespace bkt {

enum class FontPitch : std::uint8_t { Default, Variable, Fixed };
enum class FontStyle : std::uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
Q_DECLARE_FLAGS(FontStyles, FontStyle)

// The character set that means "whatever the typeface has".
inline constexpr std::uint8_t default_charset = 1;

// Hands an address to whatever opens it; the label never hears back.
using UrlOpener = std::function<void(const QString& url)>;
// Replaces the desktop opener (tests); an empty function restores it.
void set_url_opener(UrlOpener opener);
// The desktop opener: blank and unparsable addresses are ignored silently.
void open_url_on_desktop(const QString& url);

// The colour a link label draws with, given the colour it keeps (its font's,
// or the hover font's while hovered) and the palette of the window it sits on.
QColor link_colour_shown(const QColor& stored, bool hovered, const QPalette& window);

} // namespace bkt
Q_DECLARE_OPERATORS_FOR_FLAGS(bkt::FontStyles)

// A plain holder of font attributes.
//
// How they map onto Qt: Height is the pixel size of the characters (its sign
// is ignored: negative, the usual form, means character height); Size is in
// points and, once set, decides the pixel size, rounded to whole pixels; Name
// is the family; Pitch Fixed asks for a fixed-pitch face; Color is the text
// colour; CharSet has no meaning in Qt and is only carried along.
class TCustomFont {
public:
    std::uint8_t CharSet = bkt::default_charset;
    QColor Color = Qt::black;
    int Height = 0;
    QString Name;
    bkt::FontPitch Pitch = bkt::FontPitch::Default;
    int Size = 0;
    bkt::FontStyles Style;

    bool operator==(const TCustomFont&) const = default;
};

// The font colours are kept as set (black, blue while hovered); what is drawn
// follows the window's palette, see bkt::link_colour_shown.
class TURLLabel : public QLabel {
    Q_OBJECT
public:
    explicit TURLLabel(QWidget* owner = nullptr);

    QString URL = QStringLiteral(" ");
    TCustomFont MouseOverFont;

    // Sizes itself to its text, as the link labels of a form do.
    bool AutoSize = true;
    void setCaption(const QString& caption);
    // Hands URL to the opener, as a mouse press does; a screen reader's press
    // finds it by name.
    Q_INVOKABLE void open_url();

    // The label's own font, as the hover swap sees it.
    TCustomFont font_attributes() const;
    void set_font_charset(std::uint8_t charset) { FCharSet = charset; }
    void set_font_color(const QColor& color);
    void set_font_height(int height);
    void set_font_name(const QString& name);
    void set_font_pitch(bkt::FontPitch pitch);
    void set_font_size(int size);
    void set_font_style(bkt::FontStyles style);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply_font(const TCustomFont& from);
    void show_colour();

    TCustomFont SavedFont;
    bool FHovered = false;
    QColor FColor = Qt::black;
    bool FShowingColour = false;
    std::uint8_t FCharSet = bkt::default_charset;
    bkt::FontPitch FPitch = bkt::FontPitch::Default;
};
