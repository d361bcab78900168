// The page tree of the main window: building it from the node rules, captions,
// selection and page switching, and the title.
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <array>

#include "app/help_pages.h"
#include "app/kelvane_dlg.h"
#include "app/page_base.h"
#include "app/page_list.h"
#include "app/page_state.h"
#include "app/page_tree_plan.h"
#include "app/title_format.h"
#include "core/ets_image.h"
#include "core/log.h"
#include "core/parameter_image.h"
#include "core/settings.h"
#include "core/theme.h"
#include "link/controller_identity.h"
#include "link/morva_driver.h"
#include "pages/tools/manual_move_page.h"
#include "texts/text_tables.h"

namespace {

// Item data role under which BuildPageTree stores the node index of a tree item.
constexpr int kNodeRole = Qt::UserRole + 1;

class TreeDrawing : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Rows a little taller than the style's, for an easier aim.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Integer arithmetic rounds down: a style height of 16 becomes 18, and 17 becomes 19.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(size.height() * 9 / 8);
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        const bool enabled = opt.state & QStyle::State_Enabled;
        // The disabled test comes first, so a disabled row keeps its grey in the dark theme as
        // well.
        if (!enabled) {
            opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::Disabled, QPalette::Text));
        } else if (g_DarkTheme) {
            opt.palette.setColor(QPalette::Text, QColor(158, 197, 238));
        }
        QStyledItemDelegate::paint(painter, opt, index);
        // Drawn after the base class so the bar lies on top of the row. It starts at x 0 of the
        // viewport and not at the row's own left edge, which is shifted by the indentation.
        if (opt.state & QStyle::State_Selected)
            painter->fillRect(QRect(0, opt.rect.top(), 3, opt.rect.height()), QColor(226, 0, 1));
    }
};

// Tells whether a slot node starts out open: one nonzero flag on one of the four axes, or in the
// two structure flags tested last, is enough. IsExpanded uses the result.
bool EtsSlotHasSubPageData(int slot) {
    const EtsSlotHeader& h = g_EtsImage.Header[slot];
    for (int axis = 0; axis < 4; ++axis) {
        if (h.OptFlags[axis] != 0 || h.AddStructFlags[axis] != 0) return true;
    }
    return h.ParStructFlags[2] != 0 || h.ExtParStructFlags[0] != 0;
}

// Takes one snapshot of the globals, so the rules in PlanPageTree work on plain values and depend
// on nothing else. A new rule input has to be filled in here too, otherwise it keeps its default
// from TreeInputs.
TreeInputs CurrentTreeInputs() {
    TreeInputs in;
    in.controllerType = g_ControllerType;
    in.firmwareVersion = g_FirmwareVersion;
    in.axisCount = g_AxisCount;
    in.encoderKind = g_EncoderKind;
    in.connected = g_Connected != 0;
    in.terminalMode = g_TerminalMode != 0;
    in.capIoCard1 = g_CapIoCard1 != 0;
    in.capIoCard2 = g_CapIoCard2 != 0;
    in.capOvraModule = g_CapOvraModule != 0;
    in.capTriggerOutput = g_CapTriggerOutput != 0;
    in.capSnapshotInput = g_CapSnapshotInput != 0;
    in.capEtsBrake = g_CapEtsBrake != 0;
    in.capEtsWheel = g_CapEtsWheel != 0;
    in.capEtsPiezo = g_CapEtsPiezo != 0;
    in.etsPresentMask = g_EtsPresentMask;
    for (int slot = 0; slot < 4; ++slot) {
        in.etsFirmware[slot] = g_EtsImage.Header[slot].EtsFirmware;
        in.etsSlotHasSubPageData[slot] = EtsSlotHasSubPageData(slot);
    }
    in.serviceFile = g_ServiceFile != 0;
    in.serviceRestricted = g_ServiceRestricted != 0;
    in.hideSetup = g_Settings.HideSetup != 0;
    in.showCorrectionPage = g_ShowCorrectionPage != 0;
    in.showFirmwarePage = g_ShowFirmwarePage != 0;
    in.showScopePage = g_ShowScopePage != 0;
    for (int key : g_HdiSettings.KeyFunc) in.anyKeyFunction = in.anyKeyFunction || key != 0;
    return in;
}

// An F-key's own name goes before the table text if its ShowFKeyName is set. For the loader node
// this also updates g_LoaderName; the old name is passed in because LoaderNameFor returns it for a
// sub-type it does not know.
std::string NodeCaption(int node) {
    const int fkey = NodeFKey(node);
    if (fkey > 0 && g_FKeys[fkey].ShowFKeyName != 0) return g_FKeys[fkey].FKeyName.str();
    if (node == kNodeLoader && (g_ControllerType & 0x7000000) != 0) {
        g_LoaderName = LoaderNameFor(g_ControllerType, g_LoaderSubType, g_LoaderName);
        return g_LoaderName;
    }
    return g_TextTree[node];
}

int Depth(const QTreeWidgetItem& item) {
    int depth = 0;
    for (const QTreeWidgetItem* p = item.parent(); p != nullptr; p = p->parent()) ++depth;
    return depth;
}

// Whether the caption fits beside its indentation, also once the tree needs its
// scroll bar; a caption that does not is cut with an ellipsis and shows its whole text
// as a tooltip.
bool CaptionFits(const QTreeWidget& tree, const QTreeWidgetItem& item) {
    // With a decorated root even top-level items are indented by one step. An item at depth 2 then
    // loses three steps, 60 pixels at an indentation of 20.
    const int levels = Depth(item) + (tree.rootIsDecorated() ? 1 : 0);
    const int margin = 2 * (tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1);
    const int scrollBar = tree.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &tree);
    const int room = tree.maximumViewportSize().width() - scrollBar - levels * tree.indentation() - margin;
    return QFontMetrics(item.font(0)).horizontalAdvance(item.text(0)) <= room;
}

}  // namespace

// setItemDelegate does not take ownership; the tree as parent deletes the delegate.
void InstallTreeDrawing(QTreeWidget* tree) {
    tree->setItemDelegate(new TreeDrawing(tree));
}

// Rebuilds the tree from the plan and selects the node of LastDialog again. A nonzero quiet makes
// OnPageSelected return at once until SetTreeCaptions clears g_TreeBuilding at the end, so the
// shown page is left alone.
void CKelvaneDlg::BuildPageTree(int quiet) {
    g_TreeBuilding = quiet;
    const int lastDialog = g_Settings.LastDialog;
    // The nodes the user opened stay open; the rules open theirs as well.
    std::array<bool, kTreeNodeCount> wasExpanded{};
    for (int node = 0; node < kTreeNodeCount; ++node)
        wasExpanded[node] = m_hNode[node] != nullptr && m_hNode[node]->isExpanded();
    // clear() deletes the items, so the pointers are dropped first. The expansion state has to be
    // read before that.
    for (auto& item : m_hNode) item = nullptr;
    // Painting stays off until SetTreeCaptions turns it on again; up to then the new items have no
    // text.
    m_tree->setUpdatesEnabled(false);
    // With quiet 0 the rebuild's own selection shows the page of LastDialog again.
    const bool blocked = m_tree->blockSignals(true);
    m_tree->clear();
    // The plan lists a parent before its children, so m_hNode[n.parent] is already filled when a
    // child is created. A child planned too early would get a null parent and not appear in the
    // tree.
    for (const PlannedNode& n : PlanPageTree(CurrentTreeInputs())) {
        QTreeWidgetItem* item =
            n.parent == kNodeRoot ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(m_hNode[n.parent]);
        item->setData(0, kNodeRole, n.node);
        item->setFont(0, n.bold ? m_treeBoldFont : m_treeFont);
        // A heading shows no page, so it is never highlighted: a click on it or the arrow
        // keys reaching it leave the highlight on the item of the page shown.
        if (IsGroupNode(n.node) || n.node == kNodeKelvane)
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
        item->setExpanded(n.expanded || wasExpanded[n.node]);
        m_hNode[n.node] = item;
    }
    // Done while signals are still blocked, so that choosing the item of LastDialog below counts
    // as a change of the current item.
    m_tree->setCurrentItem(nullptr);
    m_tree->blockSignals(blocked);
    g_Settings.LastDialog = lastDialog;
    const bool terminalOnly = g_TerminalMode != 0;
    // The remembered node may be out of range or absent from the new plan, for example an axis the
    // controller does not have. Nothing is selected then, nor in terminal mode.
    if (!terminalOnly && lastDialog >= 0 && lastDialog < kTreeNodeCount && m_hNode[lastDialog] != nullptr) {
        m_tree->setCurrentItem(m_hNode[lastDialog]);
    }
    SetTreeCaptions();
}

// Sets texts and tooltips of the existing items and also ends a rebuild: it turns painting on and
// clears g_TreeBuilding. BuildPageTree therefore calls it last, after its selection.
void CKelvaneDlg::SetTreeCaptions() {
    for (int node = 0; node < kTreeNodeCount; ++node) {
        QTreeWidgetItem* item = m_hNode[node];
        if (item == nullptr) continue;
        const QString caption = QString::fromUtf8(NodeCaption(node).c_str());
        // The text must be set before CaptionFits, which measures the item's own text.
        item->setText(0, caption);
        item->setToolTip(0, CaptionFits(*m_tree, *item) ? QString() : caption);
    }
    m_tree->setUpdatesEnabled(true);
    m_tree->viewport()->update();
    g_TreeBuilding = 0;
}

// Returns -1 for no item and -2 for an item that is not in m_hNode; OnPageSelected treats both as
// no page.
int CKelvaneDlg::FindNode(const QTreeWidgetItem* item) const {
    if (item == nullptr) return -1;
    for (int node = 0; node < kTreeNodeCount; ++node) {
        if (m_hNode[node] == item) return node;
    }
    return -2;
}

void CKelvaneDlg::SelectNode(int node) {
    if (node < 0 || node >= kTreeNodeCount || m_hNode[node] == nullptr) return;
    // Setting the item that is already current raises no change signal, so the page is shown by a
    // direct call.
    if (m_tree->currentItem() == m_hNode[node]) {
        OnPageSelected();
        return;
    }
    m_tree->setCurrentItem(m_hNode[node]);
}

void CKelvaneDlg::EnableTree(bool enable) {
    m_tree->setEnabled(enable);
}

void CKelvaneDlg::OnTreeClick() {
    // A set flag is used up by one click, which does nothing more. With the flag clear the click
    // shows the page itself, so a click on the item already current shows its page anew.
    if (g_SelChangeNotified != 0) {
        g_SelChangeNotified = 0;
        return;
    }
    OnPageSelected();
}

void CKelvaneDlg::OnPageSelected() {
    if (g_TreeBuilding != 0) return;
    g_PollState = 0;
    ReadScreenMetrics();
    QTreeWidgetItem* item = m_tree->currentItem();
    int node = item == nullptr ? kNodeManualMove : FindNode(item);
    // m_hNode is indexed only if there was no current item, where node is kNodeManualMove; the
    // negative results of FindNode do not get here. The item may still be null if the tree lacks
    // that node.
    if (item == nullptr) item = m_hNode[node];
    // A heading opens (the Kelvane heading only takes the focus); the page shown stays, and
    // so does its highlight.
    if (IsGroupNode(node)) {
        if (item != nullptr) item->setExpanded(true);
        return;
    }
    if (node == kNodeKelvane) return;
    if (node < 0) {
        m_tree->clearSelection();
        return;
    }
    // The axis and F-key change only on nodes that carry one and otherwise keep their last value.
    // Node 19 sets axis 1, node 57 sets F-3.
    if (const int axis = NodeAxis(node); axis >= 0) g_CurrentAxis = axis;
    if (const int fkey = NodeFKey(node); fkey > 0) g_CurrentFKey = fkey;
    const int slot = NodeEtsSlot(node);
    if (item != nullptr) {
        // Current and selected item can differ, since a heading can be current but not selected.
        // The highlight is set here before UpdateTitle, which reads the caption from the
        // selection.
        m_tree->clearSelection();
        item->setSelected(true);
    }
    g_TitleEtsSlot = slot;
    UpdateTitle(1);
    // The driver's protocol window starts empty on the new page, except for the Connect page.
    const int last = g_Settings.LastDialog;
    // LastDialog still holds the page being left, so it must be compared before it is overwritten
    // below. Going from Connect (75) to another page keeps the protocol; going from node 1 to 75
    // clears it.
    if (last != node && last != kNodeConnect && g_Settings.ClearProt != 0 && g_Driver != nullptr) {
        g_Driver->TVQ_ClearProtocolWindow();
    }
    g_Settings.LastDialog = node;
    qCDebug(logPages) << "node" << node << "selected";
    ShowPage(NodePage(node), slot);
    g_HelpPage = HelpPageOf(node, g_Language);
}

// Hides the listed pages before it shows one. If the page is null or has no window, it stops
// there, with no current page and a polling state of 0.
void CKelvaneDlg::ShowPage(PageBase* page, int slot) {
    g_PollState = 0;
    g_CurrentPage = nullptr;
    for (const PageEntry& entry : PageList()) entry.page->Hide();
    SetSidePanel(kSidePanelReset, kDisplayHidden);
    if (page == nullptr || !page->WindowExists()) return;
    CurrentEtsSlot = slot;
    QWidget* wnd = page->Window();
    const QRect tree = m_tree->geometry();
    // QRect::right() is the last column inside the tree, hence the + 1. The page keeps its width
    // and takes the tree's height.
    wnd->setGeometry(tree.right() + 1 + style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2, tree.top(),
                     wnd->width(), tree.height());
    SpoilStatusCells();
    g_SidePanelMask = g_SidePanelType = -1;
    g_Dialog1.m_nDisplayCache = -1;
    // The new page's polling cycle starts at phase 0.
    g_PollTick = 0;
    g_CurrentPage = page;
    page->Show();
}

// A non-empty text goes before the caption of the selected item. With withPage 0, or with neither
// text nor selection, the page part stays empty.
void CKelvaneDlg::UpdateTitle(int withPage, const char* text) {
    std::string pagePart;
    if (withPage != 0 && text != nullptr && *text != '\0') {
        pagePart = text;
    } else if (withPage != 0 && !m_tree->selectedItems().isEmpty()) {
        const std::string caption = m_tree->selectedItems().constFirst()->text(0).toStdString();
        const int slot = g_TitleEtsSlot;
        // The slot is -1 on pages outside the ETS groups, so the range is checked before the
        // header is indexed.
        const bool etsSlot = slot >= 0 && slot < 4;
        pagePart = TitlePagePart(caption, etsSlot ? g_EtsImage.Header[slot].EtsFirmware : 0,
                                 etsSlot ? g_EtsImage.Header[slot].OpHours : 0.0);
    }
    setWindowTitle(QString::fromUtf8(TitleWithPage(g_Connected != 0, pagePart).c_str()));
}
