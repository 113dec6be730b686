// SPDX-License-Identifier: GPL-3.0-or-later
#include "u_about.h"

#include "about_info.h"
#include "components/URLLabel.h"
#include "components/button_pictures.h"
#include "components/form_style.h"
#include "components/key_preview.h"
#include "components/radar.h"
#include "components/screen_centre.h"
#include "version.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

int logo_frame = 0;

namespace {

QLabel* label(QWidget* form, const char* name, const QRect& geometry, Qt::Alignment align) {
    auto* l = new QLabel(form);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignLeft | align);
    return l;
}

// A line along the bottom edge of its area.
QFrame* bevel(QWidget* form, const char* name, const QRect& geometry) {
    auto* b = new QFrame(form);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setFrameShape(QFrame::HLine);
    b->setFrameShadow(QFrame::Sunken);
    b->setFrameRect(QRect(0, geometry.height() - 2, geometry.width(), 2));
    return b;
}

TURLLabel* link(QWidget* form, const char* name, int top, const QString& caption,
                const QString& url) {
    auto* l = new TURLLabel(form);
    l->setObjectName(QLatin1String(name));
    l->move(48, top);
    l->setCursor(Qt::PointingHandCursor);
    // Its own font rather than the form's, and the hover font beside it.
    const QString face = form->font().family();
    l->set_font_color(Qt::black);
    l->set_font_name(face);
    l->set_font_height(-11);
    l->set_font_style({});
    l->MouseOverFont.Color = Qt::blue;
    l->MouseOverFont.Name = face;
    l->MouseOverFont.Height = -11;
    l->MouseOverFont.Size = 8;
    l->MouseOverFont.Pitch = bkt::FontPitch::Default;
    l->MouseOverFont.CharSet = bkt::default_charset;
    l->MouseOverFont.Style = bkt::FontStyle::Underline;
    l->setCaption(caption);
    l->URL = url;
    return l;
}

} // namespace

Tabout::Tabout(int first_frame, QWidget* parent)
    : QDialog(parent, bkt::fixed_dialog_flags), FFirstFrame(first_frame) {
    setObjectName(QStringLiteral("about"));
    setAttribute(Qt::WA_DeleteOnClose);
    bkt::use_form_font(this);

    im_logo = label(this, "im_logo", QRect(8, 8, 32, 32), Qt::AlignTop);
    im_logo->setScaledContents(true);
    im_logo->setPixmap(QPixmap::fromImage(bkt::radar_image(0, 32)));
    lb_programname = label(this, "lb_programname", QRect(48, 8, 249, 25), Qt::AlignTop);
    QFont bold = lb_programname->font();
    bold.setBold(true);
    lb_programname->setFont(bold);
    lb_version = label(this, "lb_version", QRect(48, 24, 249, 17), Qt::AlignBottom);
    be_line1 = bevel(this, "be_line1", QRect(48, 40, 249, 9));
    lb_info = label(this, "lb_info", QRect(48, 56, 249, 13), Qt::AlignBottom);
    lb_info->setText(QStringLiteral("A programot készítette:"));
    lb_programmaker = label(this, "lb_programmaker", QRect(48, 72, 249, 13), Qt::AlignBottom);
    lb_programmaker->setText(QString::fromUtf8(bkt::about::author));
    const QString email = QString::fromUtf8(bkt::about::email);
    ulb_email = link(this, "ulb_email", 96, email, QStringLiteral("mailto:") + email);
    const QString web1 = QString::fromUtf8(bkt::about::web1);
    ulb_web1 = link(this, "ulb_web1", 112, web1, web1);
    const QString web2 = QString::fromUtf8(bkt::about::web2);
    ulb_web2 = link(this, "ulb_web2", 128, web2, web2);
    const QString web3 = QString::fromUtf8(bkt::about::web3);
    ulb_web3 = link(this, "ulb_web3", 144, web3, web3);
    Bevel1 = bevel(this, "Bevel1", QRect(48, 160, 249, 9));

    bbt_ok = new QPushButton(bkt::ok_picture(), QStringLiteral("&Ok"), this);
    bbt_ok->setIconSize(QSize(18, 18));
    bbt_ok->setObjectName(QStringLiteral("bbt_ok"));
    bbt_ok->setGeometry(232, 8, 67, 33);
    bbt_ok->setDefault(true);
    bbt_ok->setFocus();
    connect(bbt_ok, &QPushButton::clicked, this, &Tabout::bbt_okClick);
    // Labels lie beneath buttons, as the layout was drawn.
    bbt_ok->raise();

    tm_logo = new QTimer(this);
    tm_logo->setObjectName(QStringLiteral("tm_logo"));
    tm_logo->setInterval(125);
    connect(tm_logo, &QTimer::timeout, this, &Tabout::tm_logoTimer);

    new bkt::KeyPreview(this, [this](QKeyEvent* e) {
        // F1 is taken here, or the form would see it again once the
        // focused button has passed it on.
        if (bkt::is_help_key(e)) {
            FormKeyDown(e);
            return true;
        }
        return FormKeyPress(e);
    });
    FormCreate();
    tm_logo->start();
    bkt::centre_on_screen(this);
}

void Tabout::FormCreate() {
    setFixedSize(301, 197);
    setWindowTitle(QStringLiteral("Névjegy"));
    lb_programname->setText(QStringLiteral("Bokarti"));
    lb_version->setText(QStringLiteral("Verzió: ") + QLatin1String(bkt::version));
    // Frames on the dialog's own face colour, as they are shown on it.
    const QColor face = palette().color(QPalette::Window);
    il_about.clear();
    for (int i = 0; i < bkt::radar_frame_count; ++i) {
        QPixmap frame(32, 32);
        frame.fill(face);
        QPainter p(&frame);
        p.drawImage(0, 0, bkt::radar_image(i, 32));
        p.end();
        il_about.append(frame);
    }
    logo_frame = FFirstFrame;
}

void Tabout::tm_logoTimer() {
    ++logo_frame;
    if (logo_frame > 7) logo_frame = 0;
    if (logo_frame >= 0 && logo_frame < il_about.size()) {
        im_logo->setPixmap(il_about.at(logo_frame));
        im_logo->repaint();
    }
}

void Tabout::bbt_okClick() {
    close();
}

bool Tabout::FormKeyPress(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

void Tabout::FormKeyDown(QKeyEvent* event) {
    if (bkt::is_help_key(event)) emit help_requested();
}

void Tabout::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

// The box releases itself (WA_DeleteOnClose); the logo stops with the close.
void Tabout::FormClose() {
    tm_logo->stop();
}
