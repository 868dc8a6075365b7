#include "main_window/page_widgets.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

namespace vestra {

namespace {

// Whether the font draws every character in the same width (the font
// database's flag is one per family, and not every font file sets it).
bool drawsFixedPitch(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal narrow = metrics.horizontalAdvance(QStringLiteral("iiiiiiiiii"));
    return narrow > 0 && narrow == metrics.horizontalAdvance(QStringLiteral("MMMMMMMMMM"))
        && narrow == metrics.horizontalAdvance(QStringLiteral("          "));
}

QFont chooseFixedPitchFont()
{
    // "Courier New" first; where it is missing, font matching may hand back a
    // look-alike that is not fixed pitch, so only installed families are
    // taken: the common fixed-pitch ones, the system's fixed font, any other.
    QStringList families = {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                            QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Nimbus Mono PS"),
                            QStringLiteral("Noto Sans Mono"), QStringLiteral("Cousine"), QStringLiteral("FreeMono")};
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    families << system.family();
    const qsizetype named = families.size();
    families << QFontDatabase::families();
    QList<QFont> drawnOnly;
    for (qsizetype i = 0; i < families.size(); ++i) {
        const QString& family = families[i];
        // Of the other families only those flagged fixed pitch are worth a look.
        if (!QFontDatabase::hasFamily(family) || (i >= named && !QFontDatabase::isFixedPitch(family)))
            continue;
        QFont font(family);
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        if (!drawsFixedPitch(font))
            continue;
        if (QFontDatabase::isFixedPitch(family) && QFontInfo(font).fixedPitch())
            return font;
        drawnOnly << font;
    }
    return drawnOnly.isEmpty() ? system : drawnOnly.first();
}

} // namespace

QFont fixedPitchFont()
{
    static const QFont font = chooseFixedPitchFont();
    return font;
}

QLabel* makeColumnHeading(const QString& heading, const QList<int>& columns, const QListWidget* list,
                          QWidget* parent)
{
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    const QStringList titles = heading.trimmed().split(gap, Qt::SkipEmptyParts);
    QString line;
    for (int i = 0; i < titles.size(); ++i) {
        const qsizetype start = std::max<qsizetype>(columns.value(i), i > 0 ? line.size() + 1 : 0);
        line = line.leftJustified(start) + titles[i];
    }
    auto* label = new QLabel(line, parent);
    label->setFont(list->font());
    label->setContentsMargins(itemTextOffset(list), 0, 0, 0);
    return label;
}

int itemTextOffset(const QAbstractItemView* view)
{
    // Inside the frame, after the margin the item delegate leaves.
    return view->frameWidth() + view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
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

void reloadKeepingText(std::span<QComboBox* const> boxes, const std::function<void()>& reload)
{
    QStringList typed;
    for (QComboBox* box : boxes)
        typed << box->currentText();
    reload();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        boxes[i]->setEditText(typed[qsizetype(i)]);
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

QTreeWidget* makeBatchTree(QWidget* parent, const QString& objectName)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(objectName);
    tree->setHeaderHidden(true);
    // The one column is as wide as its widest shown text, not as the view:
    // the view scrolls instead of cutting run names short.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return tree;
}

void keepRoomWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace vestra
