#include "main_window/page_widgets.h"

#include <QFontDatabase>

namespace vestra {

QFont fixedPitchFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

QLineEdit* makeHeadingBox(const QString& text, QWidget* parent)
{
    auto* box = new QLineEdit(text, parent);
    box->setReadOnly(true);
    box->setFrame(false);
    box->setFocusPolicy(Qt::StrongFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    box->setPalette(p);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    return box;
}

QComboBox* makeCombo(bool editable, QWidget* parent, const QString& objectName)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(editable);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setObjectName(objectName);
    combo->setMinimumContentsLength(20);
    return combo;
}

QListWidget* makeFixedPitchList(QWidget* parent, const QString& objectName, bool multiSelect)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(objectName);
    list->setFont(fixedPitchFont());
    list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    return list;
}

QLineEdit* makeTextBox(QWidget* parent, const QString& objectName, const QString& text)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(objectName);
    return box;
}

QPushButton* makeButton(const QString& caption, QWidget* parent, const QString& objectName)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    return button;
}

} // namespace vestra
