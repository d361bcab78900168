/*
 * Feeds controller descriptions to PlanPageTree and checks which tree nodes come back, under which
 * parent, in what order, and whether bold or expanded. Most tests turn the plan into a set of node
 * numbers through Nodes and compare it with sets put together by Range and Union; those that look
 * at one node's fields use Find on the plan itself. OfflineInputs supplies a fully equipped
 * controller that tests then alter. The last two tests cover the loader names and the mapping from
 * a node number to its axis, function key or slot.
 */
#include "app/page_tree_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

std::set<int> Nodes(const TreeInputs& in) {
    std::set<int> out;
    for (const PlannedNode& n : PlanPageTree(in)) out.insert(n.node);
    return out;
}

// The result points into the caller's vector, so the plan has to stay alive and unchanged while it
// is used. A node that was not planned gives null.
const PlannedNode* Find(const std::vector<PlannedNode>& plan, int node) {
    auto it = std::find_if(plan.begin(), plan.end(), [node](const PlannedNode& n) { return n.node == node; });
    return it == plan.end() ? nullptr : &*it;
}

std::set<int> Range(int first, int last) {
    std::set<int> out;
    for (int i = first; i <= last; ++i) out.insert(i);
    return out;
}

std::set<int> Union(std::initializer_list<std::set<int>> parts) {
    std::set<int> out;
    for (const auto& p : parts) out.insert(p.begin(), p.end());
    return out;
}

// Before any controller is identified: the fixed part of the tree only.
TEST(PageTreePlan, NothingIdentifiedNormalMode) {
    TreeInputs in;
    const std::set<int> expected = Union({Range(0, 4), {6, 12, 13, 22, 26}, Range(53, 67), {70, 71, 75, 76}});
    EXPECT_EQ(Nodes(in), expected);
}

// Offline mode values: Workbay with slide loader, four axes, every capability, all slots.
TreeInputs OfflineInputs() {
    TreeInputs in;
    in.controllerType = 0x1000100;
    in.firmwareVersion = 9.99;
    in.axisCount = 4;
    in.encoderKind = 0x200008;
    in.capIoCard1 = in.capIoCard2 = in.capOvraModule = in.capTriggerOutput = in.capSnapshotInput = true;
    in.capEtsBrake = in.capEtsWheel = in.capEtsPiezo = true;
    // 15 is binary 1111, one bit for each of the slots 0 to 3.
    in.etsPresentMask = 15;
    return in;
}

TEST(PageTreePlan, ServiceModesOnFullyEquippedController) {
    TreeInputs in = OfflineInputs();
    const std::set<int> common =
        Union({Range(0, 4), Range(7, 11), Range(12, 36), {77}, Range(53, 67), Range(70, 72), {75, 76}});

    // Even with full equipment, nodes 37 to 52, 68, 69 and 73 stay out until the service marker is
    // set.
    EXPECT_EQ(Nodes(in), common) << "normal mode";

    in.serviceFile = true;  // marker without its code: restricted service
    EXPECT_EQ(Nodes(in), Union({common, Range(37, 44), Range(49, 52), {68, 73}})) << "restricted";

    // serviceRestricted starts out true, which is why the marker alone gave the restricted tree.
    // Clearing it adds exactly nodes 45 to 48; node 69 still stays out, since it hangs on
    // showFirmwarePage and not on the service mode.
    in.serviceRestricted = false;
    EXPECT_EQ(Nodes(in), Union({common, Range(37, 52), {68, 73}})) << "full service";
}

TEST(PageTreePlan, TwoAxisControllerWithoutEncodersOrIoCards) {
    TreeInputs in;
    in.controllerType = 0x8;  // XJ family
    in.firmwareVersion = 1.8;
    in.axisCount = 2;
    // Two axes leave the first two nodes of both axis blocks, 14 and 15 of 14 to 17, and 18 and 19
    // of 18 to 21. Node 6 stands in for 7 and 8 when there is no I/O card.
    const auto nodes = Nodes(in);
    for (int n : {14, 15, 18, 19, 6}) EXPECT_TRUE(nodes.count(n)) << n;
    for (int n : {16, 17, 20, 21, 7, 8, 9, 23, 24, 25, 72, 77, 31}) EXPECT_FALSE(nodes.count(n)) << n;
}

TEST(PageTreePlan, FamilyRules) {
    TreeInputs in;
    in.axisCount = 3;
    in.firmwareVersion = 1.774;

    in.controllerType = 0x80;  // no input devices
    EXPECT_FALSE(Nodes(in).count(22));
    EXPECT_FALSE(Nodes(in).count(71));

    in.controllerType = 0x100;  // key functions from 1.774
    EXPECT_TRUE(Nodes(in).count(23));
    // Just under the limit: the version is compared unrounded, so 1.7739 does not pass as 1.774.
    in.firmwareVersion = 1.7739;
    EXPECT_FALSE(Nodes(in).count(23));

    in.controllerType = 1;  // the older family never gets the card setup pages
    in.capIoCard1 = in.capIoCard2 = true;
    EXPECT_FALSE(Nodes(in).count(27));
    EXPECT_FALSE(Nodes(in).count(28));
    EXPECT_TRUE(Nodes(in).count(6));

    in.controllerType = 0x4;
    const auto io = Nodes(in);
    EXPECT_TRUE(io.count(7) && io.count(8) && io.count(27) && io.count(28));
    EXPECT_FALSE(io.count(6));
}

TEST(PageTreePlan, DescriptorNodeOfSlotThreeUsesWiderMask) {
    TreeInputs in;
    in.controllerType = 0x20;
    in.firmwareVersion = 1.464;
    // The presence mask names all four slots, yet node 37 is refused and node 40, which belongs to
    // slot 3, is planned. Presence alone therefore does not decide these nodes.
    in.etsPresentMask = 0xF;
    in.serviceFile = true;
    const auto nodes = Nodes(in);
    EXPECT_FALSE(nodes.count(37));
    EXPECT_TRUE(nodes.count(40));
}

TEST(PageTreePlan, PiezoNeedsEtsFirmwareSixWhileConnected) {
    TreeInputs in = OfflineInputs();
    in.serviceFile = true;
    in.connected = true;
    // Only slot 1 reports firmware 6, so of the two nodes checked just 50 appears. Without a
    // connection the same inputs give the whole range 49 to 52, as the service mode test expects.
    in.etsFirmware[1] = 6;
    const auto nodes = Nodes(in);
    EXPECT_FALSE(nodes.count(49));
    EXPECT_TRUE(nodes.count(50));
}

TEST(PageTreePlan, HideSetupMovesProgramNodesToRoot) {
    TreeInputs in = OfflineInputs();
    in.hideSetup = true;
    const auto plan = PlanPageTree(in);
    for (int n : {12, 13, 14, 22, 32}) EXPECT_EQ(Find(plan, n), nullptr) << n;
    for (int n : {kNodeKelvane, kNodeSync}) {
        ASSERT_NE(Find(plan, n), nullptr);
        // Their usual parent is gone in this mode, so these nodes have to hang on the root. Their
        // own children keep their parent, as node 54 shows below.
        EXPECT_EQ(Find(plan, n)->parent, kNodeRoot);
        EXPECT_FALSE(Find(plan, n)->bold);
    }
    EXPECT_EQ(Find(plan, 54)->parent, kNodeKelvane);
}

TEST(PageTreePlan, UnlockFlagsAndNeverInsertedNodes) {
    TreeInputs in;
    in.showCorrectionPage = in.showFirmwarePage = in.showScopePage = true;
    const auto nodes = Nodes(in);
    EXPECT_TRUE(nodes.count(68) && nodes.count(69) && nodes.count(73));
    EXPECT_FALSE(Nodes(OfflineInputs()).count(5));
    EXPECT_FALSE(Nodes(OfflineInputs()).count(74));
}

TEST(PageTreePlan, TerminalOnlyTree) {
    TreeInputs in = OfflineInputs();
    // Terminal mode wins over the equipment: the same inputs would otherwise plan the full tree.
    in.terminalMode = true;
    EXPECT_EQ(Nodes(in), (std::set<int>{0, 2, 75, 76}));
}

TEST(PageTreePlan, BoldAndExpandRules) {
    TreeInputs in = OfflineInputs();
    in.serviceFile = true;
    in.showCorrectionPage = true;
    in.etsSlotHasSubPageData[2] = true;
    auto plan = PlanPageTree(in);
    // Walking the whole plan checks both directions, so a node that is bold or expanded without
    // being listed here fails as well. Node 35 is expanded because it belongs to slot 2, whose
    // sub-page flag is set above.
    for (const PlannedNode& n : plan) {
        const bool bold = n.node == 0 || n.node == 12 || n.node == 68 || n.node == 69 || n.node == 70 ||
                          n.node == 75 || n.node == 76;
        EXPECT_EQ(n.bold, bold) << n.node;
        const bool expanded =
            n.node == 0 || n.node == 12 || n.node == 13 || n.node == 70 || n.node == 32 || n.node == 35;
        EXPECT_EQ(n.expanded, expanded) << n.node;
    }
    in.anyKeyFunction = true;
    // A plan is a snapshot of its inputs, so the changed flag shows only after planning again.
    plan = PlanPageTree(in);
    EXPECT_TRUE(Find(plan, 22)->expanded);
}

TEST(PageTreePlan, ChildrenFollowTheirParentsInTableOrder) {
    const auto plan = PlanPageTree(OfflineInputs());
    // Nodes would sort the numbers and hide the order, so it is read from the plan directly.
    std::vector<int> order;
    for (const PlannedNode& n : plan) order.push_back(n.node);
    const std::vector<int> head = {0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), order.begin()));
    EXPECT_EQ(order.back(), 76);
    EXPECT_EQ(order[order.size() - 2], 75);
}

TEST(PageTreePlan, LoaderNames) {
    struct Case {
        unsigned type;
        int sub;
        const char* name;
    };
    const Case cases[] = {
        {0x3000004, 0, "Quenby"},    {0x1000010, 0, "LindowLoader"},  {0x9000100, 0, "Brask Loader"},
        {0x1000800, 0, "Mertol TS"}, {0x5000004, 0x3000, "Korvinel"}, {0x15000100, 0x2000, "Korvinel"},
        {0x5000100, 0x8000, "KRD"},  {0x5000004, 0x9000, "previous"}, {0x1000004, 0, "Pallora"},
    };
    // The third argument is the name to fall back on: type 0x5000004 gives Korvinel with sub type
    // 0x3000, but returns "previous" for 0x9000.
    for (const Case& c : cases)
        EXPECT_EQ(LoaderNameFor(c.type, c.sub, "previous"), c.name) << std::hex << c.type;
}

TEST(PageTreePlan, SelectionContext) {
    // The number is the distance from the start of a block: 16 - 14 = 2 and 21 - 18 = 3 for axes,
    // 40 - 37 = 3 and 46 - 45 = 1 for slots. Function keys count from 54, so 56 is key 2, yet 55
    // gives -1 rather than 1. Nodes outside the blocks give -1.
    EXPECT_EQ(NodeAxis(16), 2);
    EXPECT_EQ(NodeAxis(21), 3);
    EXPECT_EQ(NodeAxis(22), -1);
    EXPECT_EQ(NodeFKey(56), 2);
    EXPECT_EQ(NodeFKey(66), 12);
    EXPECT_EQ(NodeFKey(55), -1);
    EXPECT_EQ(NodeEtsSlot(33), 0);
    EXPECT_EQ(NodeEtsSlot(40), 3);
    EXPECT_EQ(NodeEtsSlot(46), 1);
    EXPECT_EQ(NodeEtsSlot(52), 3);
    EXPECT_EQ(NodeEtsSlot(53), -1);
}

}  // namespace
