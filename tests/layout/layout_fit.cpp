#include "layout_fit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/ui/dialog.h"

namespace {

// The room a text has and the text, in the font it is drawn with.
struct TextRoom {
    QString text;
    QSize room;
    QFont font;
    bool wraps = false;
};

QString Quoted(const QString& text) {
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + oneLine + QLatin1Char('"');
}

// The size a text needs: its widest line and its lines; a wrapping text breaks between
// words at the room's width, and a word wider than the room stays wider.
QSize Needed(const TextRoom& t) {
    const QFontMetrics metrics(t.font);
    if (t.wraps) {
        return metrics
            .boundingRect(QRect(0, 0, std::max(1, t.room.width()), 1 << 20), Qt::TextWordWrap, t.text)
            .size();
    }
    const QStringList lines = t.text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    return {width, static_cast<int>(lines.size()) * metrics.lineSpacing() - metrics.leading()};
}

std::optional<std::string> Misfit(const TextRoom& t) {
    if (t.text.isEmpty()) return std::nullopt;
    const QSize needed = Needed(t);
    if (needed.width() <= t.room.width() && needed.height() <= t.room.height()) return std::nullopt;
    return QStringLiteral("text %1 needs %2x%3 px, has %4x%5")
        .arg(Quoted(t.text))
        .arg(needed.width())
        .arg(needed.height())
        .arg(t.room.width())
        .arg(t.room.height())
        .toStdString();
}

QSize LabelRoom(const QLabel& label) {
    QRect room = label.contentsRect();
    const int margin = label.margin();
    room.adjust(margin, margin, -margin, -margin);
    if (label.indent() > 0) room.setLeft(room.left() + label.indent());
    return room.size();
}

QSize PushButtonRoom(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.features = button.isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    option.text = button.text();
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).size();
}

QSize CheckRoom(const QAbstractButton& button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QRect rect = button.style()->subElementRect(contents, &option, &button);
    return {button.width() - rect.left(), button.height()};
}

QRect ComboField(const QComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    option.subControls = QStyle::SC_All;
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
}

// The widest entry of a combo box and the room its dropped list gives it, measured on the
// list itself: the list is at least as wide as the box, or as wide as the program makes it.
TextRoom WidestEntry(QComboBox& combo) {
    const QFontMetrics metrics(combo.font());
    TextRoom widest{{}, {}, combo.font()};
    for (int i = 0; i < combo.count(); ++i) {
        if (metrics.horizontalAdvance(combo.itemText(i)) > metrics.horizontalAdvance(widest.text))
            widest.text = combo.itemText(i);
    }
    combo.showPopup();
    const int margins = 2 * (combo.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &combo) + 1);
    widest.room = {combo.view()->viewport()->width() - margins, metrics.height()};
    combo.hidePopup();
    return widest;
}

// A line edit keeps two pixels free on either side of its text.
constexpr int kEditMargin = 2;

QSize EditRoom(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth =
        edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    QRect room = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    room = room.marginsRemoved(edit.textMargins());
    return {room.width() - 2 * kEditMargin, room.height()};
}

// The frame of a group box leaves its title this much room on either side.
constexpr int kGroupTitleIndent = 8;

// The captions of a tree's shown items beside their indentation; one that is cut on
// purpose must show its whole text as its tooltip.
void CheckTreeItems(int id, QTreeWidget& tree, bool elides, std::vector<FitFinding>& findings) {
    const int margin = 2 * (tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1);
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        const QTreeWidgetItem& item = **it;
        const QRect rect = tree.visualItemRect(&item);
        if (rect.isEmpty()) continue;
        const TextRoom caption{item.text(0), {tree.viewport()->width() - rect.left() - margin, rect.height()},
                               item.font(0)};
        const auto misfit = Misfit(caption);
        if (!misfit || (elides && item.toolTip(0) == item.text(0))) continue;
        findings.push_back({id, "item " + *misfit + (elides ? " and no tooltip shows it whole" : "")});
    }
}

void CheckTexts(int id, QWidget& widget, bool elides, std::vector<FitFinding>& findings) {
    if (elides && qobject_cast<QTreeWidget*>(&widget) == nullptr) return;
    auto report = [&](const TextRoom& t, const char* what = "") {
        if (const auto misfit = Misfit(t)) findings.push_back({id, what + *misfit});
    };
    const QFont font = widget.font();
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        if (!label->pixmap().isNull()) return;
        report({label->text(), LabelRoom(*label), font, label->wordWrap()});
    } else if (auto* button = qobject_cast<QPushButton*>(&widget)) {
        report({button->text(), PushButtonRoom(*button), font});
    } else if (auto* check = qobject_cast<QCheckBox*>(&widget)) {
        report({check->text(), CheckRoom(*check, QStyle::SE_CheckBoxContents), font});
    } else if (auto* radio = qobject_cast<QRadioButton*>(&widget)) {
        report({radio->text(), CheckRoom(*radio, QStyle::SE_RadioButtonContents), font});
    } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        const QRect field = ComboField(*combo);
        const int margin = combo->isEditable() ? 2 * kEditMargin : 2;
        const QSize room(field.width() - margin, field.height());
        report({combo->currentText(), room, font}, "current ");
        for (int i = 0; i < combo->count(); ++i) {
            // A list no wider than the box shows what the box shows.
            if (!Misfit({combo->itemText(i), room, font})) continue;
            report(WidestEntry(*combo), "list entry ");
            break;
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        report({edit->text(), EditRoom(*edit), font});
    } else if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
        const QFontMetrics metrics(font);
        report({group->title(), {group->width() - 2 * kGroupTitleIndent, group->height()}, font}, "title ");
    } else if (auto* view = qobject_cast<QTreeWidget*>(&widget)) {
        if (view->isHeaderHidden()) return CheckTreeItems(id, *view, elides, findings);
        const QHeaderView* header = view->header();
        const int margin = view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int column = 0; column < view->columnCount(); ++column) {
            if (header->isSectionHidden(column) || header->sectionSize(column) == 0) continue;
            const QSize room(header->sectionSize(column) - 2 * margin, header->height());
            report({view->headerItem()->text(column), room, header->font()}, "column title ");
        }
    }
}

struct Placed {
    int id;
    QRect rect;
    const QWidget* widget;
    bool group;
};

std::string RectText(const QRect& r) {
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

void CheckPlaces(const std::vector<Placed>& placed, const QRect& visible, const FitAllowances& allowances,
                 std::vector<FitFinding>& findings) {
    for (const Placed& p : placed) {
        if (!visible.contains(p.rect))
            findings.push_back(
                {p.id, "lies outside the window " + RectText(p.rect) + " in " + RectText(visible)});
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const Placed& a = placed[i];
            const Placed& b = placed[j];
            if (!a.rect.intersects(b.rect)) continue;
            // A frame holds what lies wholly inside it.
            if (a.group && a.rect.contains(b.rect)) continue;
            if (b.group && b.rect.contains(a.rect)) continue;
            if (allowances.overlays(a.id, b.id) || allowances.overlays(b.id, a.id)) continue;
            const char* how = a.group || b.group ? " crosses the frame of " : " lies over ";
            findings.push_back(
                {a.id, RectText(a.rect) + how + std::to_string(b.id) + " " + RectText(b.rect)});
        }
    }
}

// A caption greys with its field, and only then. A label's field: the field just left of it
// in its row whose unit it is (nearer to it than to a field right of it); else the field
// just below it, flush with its left edge, unless that field heads a column of like fields
// (the label is the column's header); else the nearest field that starts right of its text,
// at most a small gap right of its end, on its row; else the field a note just right of it
// names from the left.
constexpr int kCaptionGap = 16;
constexpr int kUnitGap = 8;
constexpr int kAboveGap = 6;

bool IsField(const QWidget& widget) {
    return qobject_cast<const QLineEdit*>(&widget) != nullptr ||
           qobject_cast<const QComboBox*>(&widget) != nullptr ||
           qobject_cast<const QCheckBox*>(&widget) != nullptr ||
           qobject_cast<const QRadioButton*>(&widget) != nullptr;
}

bool HeadsColumn(const Placed& field, const std::vector<const Placed*>& fields) {
    for (const Placed* other : fields) {
        const int gap = other->rect.top() - field.rect.bottom();
        if (other != &field && other->rect.left() == field.rect.left() &&
            other->rect.width() == field.rect.width() && gap >= 0 && gap <= field.rect.height())
            return true;
    }
    return false;
}

const Placed* FieldOf(const Placed& c, int textEnd, const std::vector<const Placed*>& fields) {
    const Placed* unitOf = nullptr;
    const Placed* below = nullptr;
    const Placed* right = nullptr;
    for (const Placed* f : fields) {
        const int middle = f->rect.center().y();
        const bool row = middle >= c.rect.top() - 4 && middle <= c.rect.bottom() + 4;
        if (row && f->rect.right() < c.rect.left() && c.rect.left() - f->rect.right() <= kUnitGap &&
            (unitOf == nullptr || f->rect.right() > unitOf->rect.right()))
            unitOf = f;
        const int gap = f->rect.top() - c.rect.bottom();
        if (gap >= -2 && gap <= kAboveGap && std::abs(f->rect.left() - c.rect.left()) <= 4 &&
            !HeadsColumn(*f, fields) && (below == nullptr || f->rect.top() < below->rect.top()))
            below = f;
        if (row && f->rect.left() >= textEnd && f->rect.left() - c.rect.right() <= kCaptionGap &&
            (right == nullptr || f->rect.left() < right->rect.left()))
            right = f;
    }
    if (unitOf != nullptr && right != nullptr &&
        right->rect.left() - c.rect.right() <= c.rect.left() - unitOf->rect.right())
        unitOf = nullptr;
    if (unitOf != nullptr) return unitOf;
    if (below != nullptr) return below;
    return right;
}

// A text label: a QLabel with a text and no picture.
const QLabel* TextLabel(const Placed& p) {
    const auto* label = qobject_cast<const QLabel*>(p.widget);
    if (label == nullptr || label->text().isEmpty() || !label->pixmap().isNull()) return nullptr;
    return label;
}

int TextEnd(const Placed& p, const QLabel& label) {
    return p.rect.left() + QFontMetrics(label.font()).horizontalAdvance(label.text());
}

// A caption whose field stands beyond a note in its row ("Scan Mode: (@ X) [list]"): the
// note just right of it names the field from the left, and so does the caption.
const Placed* FieldBeyondNote(const Placed& c, int textEnd, const std::vector<Placed>& placed,
                              const std::vector<const Placed*>& fields) {
    for (const Placed& n : placed) {
        const QLabel* note = TextLabel(n);
        if (note == nullptr || &n == &c) continue;
        const int middle = n.rect.center().y();
        const bool row = middle >= c.rect.top() - 4 && middle <= c.rect.bottom() + 4;
        if (!row || n.rect.left() < textEnd || n.rect.left() - c.rect.right() > kCaptionGap) continue;
        const Placed* field = FieldOf(n, TextEnd(n, *note), fields);
        if (field != nullptr && field->rect.left() > n.rect.right()) return field;
    }
    return nullptr;
}

void CheckCaptions(const std::vector<Placed>& placed, std::vector<FitFinding>& findings) {
    std::vector<const Placed*> fields;
    for (const Placed& p : placed) {
        if (IsField(*p.widget)) fields.push_back(&p);
    }
    for (const Placed& c : placed) {
        const QLabel* caption = TextLabel(c);
        if (caption == nullptr) continue;
        const int textEnd = TextEnd(c, *caption);
        const Placed* field = FieldOf(c, textEnd, fields);
        if (field == nullptr) field = FieldBeyondNote(c, textEnd, placed, fields);
        if (field == nullptr || caption->isEnabled() == field->widget->isEnabled()) continue;
        findings.push_back({c.id, std::string(caption->isEnabled() ? "live" : "greyed") + " caption " +
                                      Quoted(caption->text()).toStdString() + " beside the " +
                                      (field->widget->isEnabled() ? "live" : "greyed") + " field " +
                                      std::to_string(field->id)});
    }
}

}  // namespace

std::vector<FitFinding> CheckFit(const ui::Dialog& window, const QRect& visible,
                                 const FitAllowances& allowances) {
    std::vector<FitFinding> findings;
    std::vector<Placed> placed;
    for (const auto& [id, widget] : window.controls()) {
        if (!widget->isVisibleTo(&window)) continue;
        placed.push_back({id, widget->geometry(), widget, qobject_cast<QGroupBox*>(widget) != nullptr});
        CheckTexts(id, *widget, allowances.elides(id), findings);
    }
    CheckPlaces(placed, visible, allowances, findings);
    CheckCaptions(placed, findings);
    return findings;
}
