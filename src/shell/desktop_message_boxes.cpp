#include "desktop_message_boxes.h"

#include "build_settings.h"

#include <QClipboard>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A list box as it will show: its lines are names of banks and files,
// never markup, and its details, when any, come with the copy button.
std::unique_ptr<QMessageBox> ListBox(QWidget* owner, const QString& text, const QString& details, MessageIcon icon)
{
    auto box = std::make_unique<QMessageBox>(ToQtIcon(icon), QString::fromUtf8(BuildSettings::Title), QString(),
                                             QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    if (details.isEmpty())
        return box;
    box->setDetailedText(details);
    QPushButton* copy = box->addButton(DesktopMessageBoxes::CopyCaption(), QMessageBox::ActionRole);
    // Every button of a box closes it; this one only copies, so the user
    // can still read the box and the details afterwards.
    QObject::disconnect(copy, &QAbstractButton::clicked, box->findChild<QDialogButtonBox*>(), nullptr);
    QObject::connect(copy, &QAbstractButton::clicked, [details] { QGuiApplication::clipboard()->setText(details); });
    // With a third button the box no longer finds the one Esc and its
    // title bar's close button mean, and would refuse both.
    box->setEscapeButton(box->button(QMessageBox::Ok));
    return box;
}

// The details toggle of a box: the action button that is not the copy button.
QAbstractButton* DetailsButton(const QMessageBox& box)
{
    for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole && button->text() != DesktopMessageBoxes::CopyCaption())
            return button;
    }
    return nullptr;
}

// The screen a box will stand on: its owner's, else the one under the pointer.
int AvailableHeight(QWidget* owner)
{
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 0;
}

// The most lines of `paragraphs` that fit on the owner's screen, at most
// ListedLinesShown, found on a box that is laid out but never shown: it has
// the details area and the copy button whether the box needs them or not,
// and its details are open, as the user may open them.
int LinesThatFit(QWidget* owner, const QList<MessageParagraph>& paragraphs, MessageIcon icon)
{
    const int available = AvailableHeight(owner);
    int shown = ListedLinesShown;
    if (available <= 0)
        return shown;
    const auto probe =
        ListBox(owner, ShortenMessage(paragraphs, shown).text, ShortenMessage(paragraphs, 0).details, icon);
    probe->setAttribute(Qt::WA_DontShowOnScreen);
    probe->show();
    if (QAbstractButton* details = DetailsButton(*probe))
        details->click();
    // The frame the window manager adds is only known once a window is on
    // the screen; the owner's stands for it.
    const int frame = owner ? owner->window()->frameGeometry().height() - owner->window()->height() : 0;
    while (shown > 0 && probe->height() + frame > available)
        probe->setText(ShortenMessage(paragraphs, --shown).text);
    probe->hide();
    return shown;
}

}  // namespace

QString DesktopMessageBoxes::CopyCaption()
{
    return QStringLiteral("Copy List");
}

void DesktopMessageBoxes::Show(QWidget* owner, const QString& text, MessageIcon icon)
{
    QMessageBox box(ToQtIcon(icon), QString::fromUtf8(BuildSettings::Title), QString(), QMessageBox::Ok, owner);
    // Messages carry bank and instrument names, which are never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.exec();
}

void DesktopMessageBoxes::ShowList(QWidget* owner, const QList<MessageParagraph>& paragraphs, MessageIcon icon)
{
    const ShortenedMessage message = ShortenMessage(paragraphs, LinesThatFit(owner, paragraphs, icon));
    ListBox(owner, message.text, message.details, icon)->exec();
}
