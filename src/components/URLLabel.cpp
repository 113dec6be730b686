// SPDX-License-Identifier: GPL-3.0-or-later
#include "URLLabel.h"

#include "widgets/accessibility.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QUrl>

namespace bkt {

namespace {
UrlOpener& url_opener() {
    static UrlOpener opener;
    return opener;
}
} // namespace

void set_url_opener(UrlOpener opener) {
    url_opener() = std::move(opener);
}

void open_url_on_desktop(const QString& url) {
    const QString text = url.trimmed();
    if (text.isEmpty()) return;
    const QUrl target = QUrl::fromUserInput(text);
    if (target.isValid()) QDesktopServices::openUrl(target);
}

// Black and blue were chosen for a light window and can hardly be read on a
// dark one, so a dark theme (its text lighter than its window) gets its own
// text and link colours. A link it left at the light default, darker than the
// window, gives way to the text colour: the underline still shows the hover.
QColor link_colour_shown(const QColor& stored, bool hovered, const QPalette& window) {
    const QColor text = window.color(QPalette::Active, QPalette::WindowText);
    const int background = qGray(window.color(QPalette::Active, QPalette::Window).rgb());
    if (qGray(text.rgb()) <= background) return stored;
    const QColor link = window.color(QPalette::Active, QPalette::Link);
    return hovered && qGray(link.rgb()) > background ? link : text;
}

} // namespace bkt

TURLLabel::TURLLabel(QWidget* owner) : QLabel(owner) {
    bkt::install_accessibility();
    set_font_color(Qt::black);
    set_font_style({});
    const TCustomFont own = font_attributes();
    MouseOverFont.Color = Qt::blue;
    MouseOverFont.Style = bkt::FontStyle::Underline;
    MouseOverFont.Name = own.Name;
    MouseOverFont.CharSet = own.CharSet;
    MouseOverFont.Pitch = own.Pitch;
    MouseOverFont.Height = own.Height;
    MouseOverFont.Size = own.Size;
    setCaption(QStringLiteral("URL Label"));
}

void TURLLabel::setCaption(const QString& caption) {
    setText(caption);
    if (AutoSize) adjustSize();
}

TCustomFont TURLLabel::font_attributes() const {
    const QFont f = font();
    const qreal dpi = logicalDpiY();
    TCustomFont a;
    a.CharSet = FCharSet;
    a.Color = FColor;
    if (f.pixelSize() > 0) {
        a.Height = -f.pixelSize();
        a.Size = qRound(f.pixelSize() * 72.0 / dpi);
    } else {
        a.Height = -qRound(f.pointSizeF() * dpi / 72.0);
        a.Size = qRound(f.pointSizeF());
    }
    a.Name = f.family();
    a.Pitch = FPitch;
    bkt::FontStyles style;
    if (f.bold()) style |= bkt::FontStyle::Bold;
    if (f.italic()) style |= bkt::FontStyle::Italic;
    if (f.underline()) style |= bkt::FontStyle::Underline;
    if (f.strikeOut()) style |= bkt::FontStyle::StrikeOut;
    a.Style = style;
    return a;
}

void TURLLabel::set_font_color(const QColor& color) {
    FColor = color;
    show_colour();
}

void TURLLabel::show_colour() {
    const QWidget* window = parentWidget();
    const QPalette around = window ? window->palette() : QApplication::palette(this);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, bkt::link_colour_shown(FColor, FHovered, around));
    // Setting the palette sends a palette change back here.
    FShowingColour = true;
    setPalette(p);
    FShowingColour = false;
}

void TURLLabel::set_font_height(int height) {
    if (height == 0) return;
    QFont f = font();
    f.setPixelSize(height < 0 ? -height : height);
    setFont(f);
}

void TURLLabel::set_font_name(const QString& name) {
    QFont f = font();
    f.setFamily(name);
    setFont(f);
}

void TURLLabel::set_font_pitch(bkt::FontPitch pitch) {
    FPitch = pitch;
    QFont f = font();
    const bool fixed = pitch == bkt::FontPitch::Fixed;
    f.setFixedPitch(fixed);
    f.setStyleHint(fixed ? QFont::TypeWriter : QFont::AnyStyle);
    setFont(f);
}

// Whole pixels, as a point size turns into a character height on screen. A
// size the font already has changes nothing, so a font read and written back
// stays exactly as it was.
void TURLLabel::set_font_size(int size) {
    if (size <= 0 || size == font_attributes().Size) return;
    QFont f = font();
    f.setPixelSize(qMax(1, qRound(size * logicalDpiY() / 72.0)));
    setFont(f);
}

void TURLLabel::set_font_style(bkt::FontStyles style) {
    QFont f = font();
    f.setBold(style.testFlag(bkt::FontStyle::Bold));
    f.setItalic(style.testFlag(bkt::FontStyle::Italic));
    f.setUnderline(style.testFlag(bkt::FontStyle::Underline));
    f.setStrikeOut(style.testFlag(bkt::FontStyle::StrikeOut));
    setFont(f);
}

// Size after height, so the size decides the final height.
void TURLLabel::apply_font(const TCustomFont& from) {
    set_font_charset(from.CharSet);
    set_font_color(from.Color);
    set_font_height(from.Height);
    set_font_name(from.Name);
    set_font_pitch(from.Pitch);
    set_font_size(from.Size);
    set_font_style(from.Style);
}

void TURLLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    // A repeated enter would save the hover font as the normal one.
    if (FHovered) return;
    FHovered = true;
    // Taken anew each time, so a change made meanwhile survives the hover.
    SavedFont = font_attributes();
    apply_font(MouseOverFont);
    repaint();
}

void TURLLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    // Without an enter there is nothing saved to restore.
    if (!FHovered) return;
    FHovered = false;
    apply_font(SavedFont);
    repaint();
}

void TURLLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    open_url();
}

void TURLLabel::open_url() {
    if (bkt::url_opener())
        bkt::url_opener()(URL);
    else
        bkt::open_url_on_desktop(URL);
}

void TURLLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange && AutoSize) adjustSize();
    // A new theme, or a new window to sit on.
    if (event->type() == QEvent::PaletteChange && !FShowingColour) show_colour();
}
