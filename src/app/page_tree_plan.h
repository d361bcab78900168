#pragma once
// Which nodes the page tree holds, under which parent, bold or expanded. Pure rules:
// the main window turns the plan into tree items.
#include <string>
#include <vector>

constexpr int kTreeNodeCount = 78;
constexpr int kNodeRoot = -1;

// Fixed node indices the program refers to by number.
enum TreeNode : int {
    kNodeCommands = 0,
    kNodeManualMove = 1,
    kNodeTerminal = 2,
    kNodeSetup = 12,
    kNodeAxes = 13,
    kNodeFirstAxis = 14,
    kNodeFirstLimits = 18,
    kNodeHdiDevices = 22,
    kNodeHdiKeys = 23,
    kNodeLoader = 31,
    kNodeEts = 32,
    kNodeFirstEtsSlot = 33,
    kNodeKelvane = 53,
    kNodeFKeys = 55,
    kNodeFirstFKey = 56,
    kNodeLastFKey = 66,
    kNodeSync = 67,
    kNodeDiagnosis = 70,
    kNodeConnect = 75,
    kNodeInfo = 76,
};

// Everything the node rules look at, gathered from the globals by CurrentTreeInputs().
struct TreeInputs {
    unsigned controllerType = 0;
    double firmwareVersion = 0.0;
    int axisCount = 0;
    int encoderKind = 0;
    bool connected = false;
    bool terminalMode = false;
    bool capIoCard1 = false;
    bool capIoCard2 = false;
    bool capOvraModule = false;
    bool capTriggerOutput = false;
    bool capSnapshotInput = false;
    bool capEtsBrake = false;
    bool capEtsWheel = false;
    bool capEtsPiezo = false;
    int etsPresentMask = 0;
    int etsFirmware[4] = {0, 0, 0, 0};
    bool etsSlotHasSubPageData[4] = {false, false, false, false};
    bool serviceFile = false;
    bool serviceRestricted = true;
    bool hideSetup = false;
    bool showCorrectionPage = false;
    bool showFirmwarePage = false;
    bool showScopePage = false;
    bool anyKeyFunction = false;
};

struct PlannedNode {
    int node;
    int parent;  // kNodeRoot for the top level
    bool bold;
    bool expanded;
};

// Nodes in insertion order; a node comes after its parent.
std::vector<PlannedNode> PlanPageTree(const TreeInputs& in);

// Node 23 needs this model family and firmware; node 22 expands on it with key functions set.
bool QualifiesForKeyFunctionNode(unsigned controllerType, double firmwareVersion);

bool IsGroupNode(int node);

// Name of the loader or scanner accessory of a controller type; previous when the
// sub-type names none.
std::string LoaderNameFor(unsigned controllerType, int loaderSubType, const std::string& previous);

// Selection context of a node.
int NodeAxis(int node);     // 0..3 for axis and limit-switch nodes, else -1
int NodeFKey(int node);     // 2..12 for the F-key nodes, else -1
int NodeEtsSlot(int node);  // 0..3 for the ETS slot nodes and their sub-pages, else -1
