#pragma once
// Which nodes the page tree holds, under which parent, bold or expanded. Pure rules:
// the main window turns the plan into tree items.
#include <string>
#include <vector>

constexpr int kTreeNodeCount = 78;
constexpr int kNodeRoot = -1;

// The node indices: the program's page identifiers everywhere (LastDialog, an F-key's
// page to open, the help tables).
enum TreeNode : int {
    kNodeCommands = 0,
    kNodeManualMove = 1,
    kNodeTerminal = 2,
    kNodeMeander = 3,
    kNodePositionList = 4,
    kNodeProgrammedMove = 5,  // has a page but is never inserted
    kNodeIo = 6,
    kNodeIoPort = 7,
    kNodeMultiIoPort = 8,
    kNodeOvra = 9,
    kNodeTrigger = 10,
    kNodeSnapshot = 11,
    kNodeSetup = 12,
    kNodeAxes = 13,
    kNodeFirstAxis = 14,  // X to A: 14 to 17
    kNodeLastAxis = 17,
    kNodeFirstLimits = 18,  // X to A: 18 to 21
    kNodeLastLimits = 21,
    kNodeHdiDevices = 22,
    kNodeHdiKeys = 23,
    kNodeEncoder = 24,
    kNodeClosedLoop = 25,
    kNodeIoSettings = 26,
    kNodeIoPortSetup = 27,
    kNodeMultiIoPortSetup = 28,
    kNodeOvraSetup = 29,
    kNodeOvraIo = 30,
    kNodeLoader = 31,
    kNodeEts = 32,
    kNodeFirstEtsSlot = 33,  // one per slot 0 to 3, and so the four groups below
    kNodeLastEtsSlot = 36,
    kNodeFirstEtsDescriptor = 37,
    kNodeLastEtsDescriptor = 40,
    kNodeFirstEtsAdditional = 41,
    kNodeLastEtsAdditional = 44,
    kNodeFirstEtsCorrData = 45,
    kNodeLastEtsCorrData = 48,
    kNodeFirstEtsPiezo = 49,
    kNodeLastEtsPiezo = 52,
    kNodeKelvane = 53,
    kNodeProgramSettings = 54,
    kNodeFKeys = 55,
    kNodeFirstFKey = 56,  // F-2 to F-12
    kNodeLastFKey = 66,
    kNodeSync = 67,
    kNodeFirmwareUpdate = 68,
    kNodeCorrection = 69,
    kNodeDiagnosis = 70,
    kNodeHdiInfo = 71,
    kNodeEncoderInfo = 72,
    kNodeScope = 73,
    kNodeEmi = 74,  // has a page but is never inserted
    kNodeConnect = 75,
    kNodeInfo = 76,
    kNodeAbsEncoder = 77,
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
