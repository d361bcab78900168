/*
 * Decides which nodes the page tree holds by running an ordered list of rules against a TreeInputs
 * snapshot. BuildRules lists the rules parent first, and PlanPageTree walks them once and keeps a
 * node if its parent was kept and its own condition holds. The order of the rules is also the
 * order of the siblings in the tree. Terminal mode bypasses the rules with a fixed short plan. The
 * remaining functions map a node index back to its axis, F-key or ETS slot, or name the loader;
 * nothing here reads or writes globals.
 */
#include "app/page_tree_plan.h"

#include <algorithm>
#include <functional>

namespace {

// True if at least one bit of the mask is set, not necessarily all of them.
bool HasBit(unsigned type, unsigned mask) {
    return (type & mask) != 0;
}

// The condition is asked only after the parent is known to be in the plan, so a rule need not
// repeat what its parent requires.
struct NodeRule {
    int node;
    int parent;
    std::function<bool(const TreeInputs&)> exists;
};

bool Always(const TreeInputs&) {
    return true;
}

// Tests the bits 0x4 and 0x100: 0x5000004 passes, 0x1000010 does not.
bool IoFamily(const TreeInputs& in) {
    return HasBit(in.controllerType, 0x104);
}

bool OvraModule(const TreeInputs& in) {
    return IoFamily(in) && in.capOvraModule;
}

bool Encoders(const TreeInputs& in) {
    return in.encoderKind != 0;
}

bool HasHdi(const TreeInputs& in) {
    return !HasBit(in.controllerType, 0x80);
}

bool CanDescriptor(const TreeInputs& in, int slot) {
    // The masks differ in bit 0x20 alone: a type with just that bit can have the descriptor page
    // for slot 3 but not for slots 0 to 2.
    const unsigned mask = slot == 3 ? 0x1F7C : 0x1F5C;
    return HasBit(in.controllerType, mask) && in.serviceFile && in.firmwareVersion >= 1.464;
}

bool CanAdditional(const TreeInputs& in) {
    return (in.capEtsBrake || in.capEtsWheel) && in.serviceFile;
}

bool CanPiezo(const TreeInputs& in, int slot) {
    // Without a connection the ETS firmware is not asked for; with one it must be at least 6.
    return in.capEtsPiezo && in.serviceFile && (in.etsFirmware[slot] >= 6 || !in.connected);
}

bool CanCorrData(const TreeInputs& in) {
    return in.serviceFile && !in.serviceRestricted;
}

// A rule must stand after the rule of its parent, otherwise PlanPageTree finds the parent missing
// and drops the node.
std::vector<NodeRule> BuildRules(const TreeInputs& in) {
    // With hideSetup the Setup node is not planned, and the nodes below it go with it. The nodes
    // that use setupParent move to the top level instead and stay reachable.
    const int setupParent = in.hideSetup ? kNodeRoot : kNodeSetup;
    std::vector<NodeRule> rules = {
        {kNodeCommands, kNodeRoot, Always},
        {kNodeManualMove, kNodeCommands, Always},
        {kNodeTerminal, kNodeCommands, Always},
        {kNodeMeander, kNodeCommands, Always},
        {kNodePositionList, kNodeCommands, Always},
        {kNodeIoPort, kNodeCommands, [](const TreeInputs& t) { return IoFamily(t) && t.capIoCard1; }},
        {kNodeMultiIoPort, kNodeCommands, [](const TreeInputs& t) { return IoFamily(t) && t.capIoCard2; }},
        {kNodeIo, kNodeCommands,
         [](const TreeInputs& t) { return !IoFamily(t) || (!t.capIoCard1 && !t.capIoCard2); }},
        {kNodeOvra, kNodeCommands, OvraModule},
        {kNodeTrigger, kNodeCommands, [](const TreeInputs& t) { return t.capTriggerOutput; }},
        {kNodeSnapshot, kNodeCommands, [](const TreeInputs& t) { return t.capSnapshotInput; }},
        {kNodeSetup, kNodeRoot, [](const TreeInputs& t) { return !t.hideSetup; }},
        {kNodeAxes, kNodeSetup, [](const TreeInputs& t) { return !t.hideSetup; }},
    };
    // An axisCount of 2 gives the axis nodes 14 and 15, and below them the limit nodes 18 and 19.
    // The lambdas capture axis by value because they are called after the loop has ended.
    for (int axis = 0; axis < 4; ++axis) {
        rules.push_back(
            {kNodeFirstAxis + axis, kNodeAxes, [axis](const TreeInputs& t) { return t.axisCount > axis; }});
    }
    for (int axis = 0; axis < 4; ++axis) {
        rules.push_back({kNodeFirstLimits + axis, kNodeFirstAxis + axis,
                         [axis](const TreeInputs& t) { return t.axisCount > axis; }});
    }
    // Nested conditions add up through the parent: the absolute encoder node needs its type bits
    // and also the encoder node, which asks for a nonzero encoderKind.
    const std::vector<NodeRule> setup = {
        {kNodeHdiDevices, kNodeSetup, HasHdi},
        {kNodeHdiKeys, kNodeHdiDevices,
         [](const TreeInputs& t) {
             return QualifiesForKeyFunctionNode(t.controllerType, t.firmwareVersion) && t.axisCount >= 1;
         }},
        {kNodeEncoder, kNodeSetup, Encoders},
        {kNodeAbsEncoder, kNodeEncoder, [](const TreeInputs& t) { return HasBit(t.controllerType, 0x700); }},
        {kNodeClosedLoop, kNodeSetup, Encoders},
        {kNodeIoSettings, kNodeSetup, Always},
        {kNodeIoPortSetup, kNodeSetup,
         [](const TreeInputs& t) { return t.controllerType != 1 && t.capIoCard1; }},
        {kNodeMultiIoPortSetup, kNodeSetup,
         [](const TreeInputs& t) { return t.controllerType != 1 && t.capIoCard2; }},
        {kNodeOvraSetup, kNodeSetup, OvraModule},
        {kNodeOvraIo, kNodeOvraSetup, OvraModule},
        {kNodeLoader, kNodeSetup, [](const TreeInputs& t) { return HasBit(t.controllerType, 0x7000000); }},
        {kNodeEts, kNodeSetup, [](const TreeInputs& t) { return (t.etsPresentMask & 0xF) != 0; }},
    };
    rules.insert(rules.end(), setup.begin(), setup.end());
    // Bit n of the mask stands for slot n: a mask of 5 gives slots 0 and 2, nodes 33 and 35.
    for (int slot = 0; slot < 4; ++slot) {
        rules.push_back({kNodeFirstEtsSlot + slot, kNodeEts,
                         [slot](const TreeInputs& t) { return (t.etsPresentMask & (1 << slot)) != 0; }});
    }
    // The four loops set the order of the sub-pages below a slot: descriptor, additional, piezo,
    // correction data. This differs from the node numbers, where piezo (49) comes after correction
    // data (45).
    for (int slot = 0; slot < 4; ++slot) {
        rules.push_back({kNodeFirstEtsDescriptor + slot, kNodeFirstEtsSlot + slot,
                         [slot](const TreeInputs& t) { return CanDescriptor(t, slot); }});
    }
    for (int slot = 0; slot < 4; ++slot)
        rules.push_back({kNodeFirstEtsAdditional + slot, kNodeFirstEtsSlot + slot, CanAdditional});
    for (int slot = 0; slot < 4; ++slot) {
        rules.push_back({kNodeFirstEtsPiezo + slot, kNodeFirstEtsSlot + slot,
                         [slot](const TreeInputs& t) { return CanPiezo(t, slot); }});
    }
    for (int slot = 0; slot < 4; ++slot)
        rules.push_back({kNodeFirstEtsCorrData + slot, kNodeFirstEtsSlot + slot, CanCorrData});
    rules.push_back({kNodeKelvane, setupParent, Always});
    rules.push_back({kNodeProgramSettings, kNodeKelvane, Always});
    rules.push_back({kNodeFKeys, kNodeKelvane, Always});
    for (int node = kNodeFirstFKey; node <= kNodeLastFKey; ++node)
        rules.push_back({node, kNodeFKeys, Always});
    const std::vector<NodeRule> tail = {
        {kNodeSync, setupParent, Always},
        {kNodeCorrection, kNodeRoot, [](const TreeInputs& t) { return t.showCorrectionPage; }},
        {kNodeFirmwareUpdate, kNodeRoot,
         [](const TreeInputs& t) { return t.serviceFile || t.showFirmwarePage; }},
        {kNodeDiagnosis, kNodeRoot, Always},
        {kNodeHdiInfo, kNodeDiagnosis, HasHdi},
        {kNodeEncoderInfo, kNodeDiagnosis, Encoders},
        {kNodeScope, kNodeDiagnosis, [](const TreeInputs& t) { return t.serviceFile || t.showScopePage; }},
        {kNodeConnect, kNodeRoot, Always},
        {kNodeInfo, kNodeRoot, Always},
    };
    rules.insert(rules.end(), tail.begin(), tail.end());
    return rules;
}

// Goes by the node and not by its level: Kelvane and Sync stay in normal type even when hideSetup
// moves them to the top level.
bool IsBold(int node) {
    static constexpr int kBold[] = {kNodeCommands,   kNodeSetup,     kNodeFirmwareUpdate,
                                    kNodeCorrection, kNodeDiagnosis, kNodeConnect,
                                    kNodeInfo};
    return std::find(std::begin(kBold), std::end(kBold), node) != std::end(kBold);
}

// Gives the state the plan asks for; BuildPageTree also keeps open what the user had opened.
bool IsExpanded(int node, const TreeInputs& in) {
    switch (node) {
        case kNodeCommands:
        case kNodeSetup:
        case kNodeAxes:
        case kNodeDiagnosis:
        case kNodeEts:
            return true;
        case kNodeHdiDevices:
            return QualifiesForKeyFunctionNode(in.controllerType, in.firmwareVersion) && in.anyKeyFunction;
        default:
            break;
    }
    // Only nodes 33 to 36 give a slot of 0 to 3: node 35 gives 2. The range check keeps other
    // nodes from indexing the array.
    const int slot = node - kNodeFirstEtsSlot;
    return slot >= 0 && slot < 4 && in.etsSlotHasSubPageData[slot];
}

// Built by hand, so the parent-first order and the bold and expanded flags must be kept right
// here.
std::vector<PlannedNode> TerminalOnlyTree() {
    return {{kNodeCommands, kNodeRoot, true, true},
            {kNodeTerminal, kNodeCommands, false, false},
            {kNodeConnect, kNodeRoot, true, false},
            {kNodeInfo, kNodeRoot, true, false}};
}

}  // namespace

bool QualifiesForKeyFunctionNode(unsigned controllerType, double firmwareVersion) {
    return HasBit(controllerType, 0x1F00) && firmwareVersion >= 1.774;
}

// A node that is left out takes its whole subtree with it, since its children then find no present
// parent.
std::vector<PlannedNode> PlanPageTree(const TreeInputs& in) {
    if (in.terminalMode) return TerminalOnlyTree();
    std::vector<PlannedNode> plan;
    bool present[kTreeNodeCount] = {};
    for (const NodeRule& rule : BuildRules(in)) {
        // The root is -1 and must be tested before it could be used as an index.
        if (rule.parent != kNodeRoot && !present[rule.parent]) continue;
        if (!rule.exists(in)) continue;
        present[rule.node] = true;
        plan.push_back({rule.node, rule.parent, IsBold(rule.node), IsExpanded(rule.node, in)});
    }
    return plan;
}

// OnPageSelected opens these nodes instead of showing a page. The Kelvane node is not among them
// and is handled there separately.
bool IsGroupNode(int node) {
    return node == kNodeCommands || node == kNodeSetup || node == kNodeAxes || node == kNodeEts ||
           node == kNodeFKeys || node == kNodeDiagnosis;
}

// Compares the whole type value, not single bits. Type 0x5000004 with sub-type 0x3000 gives
// Korvinel, with 0x5000 the previous name; a type not listed gives Pallora whatever its sub-type.
std::string LoaderNameFor(unsigned controllerType, int loaderSubType, const std::string& previous) {
    switch (controllerType) {
        case 0x3000004:
            return "Quenby";
        case 0x1000010:
            return "LindowLoader";
        case 0x9000100:
            return "Brask Loader";
        case 0x1000800:
            return "Mertol TS";
        case 0x5000004:
        case 0x15000100:
        case 0x5000100:
            if (loaderSubType == 0x2000 || loaderSubType == 0x3000 || loaderSubType == 0x4000)
                return "Korvinel";
            if (loaderSubType == 0x6000 || loaderSubType == 0x7000 || loaderSubType == 0x8000) return "KRD";
            return previous;
        default:
            return "Pallora";
    }
}

// An axis node and its limit node give the same axis: 15 and 19 both give 1.
int NodeAxis(int node) {
    if (node >= kNodeFirstAxis && node < kNodeFirstAxis + 4) return node - kNodeFirstAxis;
    if (node >= kNodeFirstLimits && node < kNodeFirstLimits + 4) return node - kNodeFirstLimits;
    return -1;
}

int NodeFKey(int node) {
    // F-2 sits on the first F-key node.
    return node >= kNodeFirstFKey && node <= kNodeLastFKey ? node - kNodeFirstFKey + 2 : -1;
}

// Each group has four consecutive nodes, so the distance from the first one is the slot: 47 lies
// in the group from 45 and gives 2.
int NodeEtsSlot(int node) {
    static constexpr int kFirst[] = {kNodeFirstEtsSlot, kNodeFirstEtsDescriptor, kNodeFirstEtsAdditional,
                                     kNodeFirstEtsCorrData, kNodeFirstEtsPiezo};
    for (int first : kFirst) {
        if (node >= first && node < first + 4) return node - first;
    }
    return -1;
}
