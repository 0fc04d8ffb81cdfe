/*
 * Implements the automation object's lifetime and its window and identity properties. The objects
 * share their state through the context: the constructor and destructor count them in
 * InstanceCount, the first sets up the shared tables and window, and the last one may request the
 * end of the program. The geometry properties go through edge and setEdge, which convert between
 * the window's twips and the caller's pixels. The identity getters return constants, and their
 * setters raise the read-only error.
 */
#include "host/LNSPlugInAPI.h"

#include "host/AutomationErrors.h"
#include "host/Identity.h"
#include "host/PlugInContext.h"
#include "host/fMain.h"
#include "platform/Error.h"
#include "platform/ui/controls/Screen.h"

#include <cmath>
#include <limits>

namespace automation {

void raise(long number, const QString &description)
{
    throw platform::Error(number, description, identity::kErrorSource);
}

} // namespace automation

namespace {

// Window states and border styles of the main window that the geometry
// properties look at.
constexpr int kStateNormal = 0;
constexpr int kStateMinimized = 1;
constexpr int kBorderFixedSingle = 1;
constexpr int kBorderFixedDialog = 3;
constexpr int kBorderFixedToolWindow = 4;

const QString &apiText(const PlugInContext &context, int entry)
{
    return context.texts.ApiText.at(std::size_t(entry));
}

[[noreturn]] void raiseReadOnly(const PlugInContext &context)
{
    automation::raise(automation::kErrReadOnlyProperty, apiText(context, automation::kApiReadOnly));
}

} // namespace

LNSPlugInAPI::LNSPlugInAPI(PlugInContext &context) : m_context(context)
{
    HostState &host = context.host;
    // Checked before anything changes: at 32767 objects the next creation fails and the count
    // stays as it is.
    if (host.InstanceCount == std::numeric_limits<std::int16_t>::max())
        throw platform::Error(6, QStringLiteral("Overflow"), identity::kErrorSource);
    // Runs whenever the count is back at zero, not just once per process, so the tables are then
    // set up anew and the open flags cleared.
    if (host.InstanceCount == 0) {
        InitCommandTable(host.SupportedCommands);
        InitResourceTable(host.ResourceTable);
        host.ServerOpen = false;
        host.NetworkOpen = false;
        // Referring to the main window's object-server control loads the main
        // window, hidden; a failing load fails the creation.
        host.ObjectServer = &context.main().lcaOS();
    }
    // Counted last, because a constructor that throws gets no destructor call. After a failed load
    // the count is still 0, and the next creation repeats the whole setup.
    ++host.InstanceCount;
}

LNSPlugInAPI::~LNSPlugInAPI()
{
    HostState &host = m_context.host;
    --host.InstanceCount;
    const fMain *main = m_context.loadedMain();
    // A main window that is not loaded counts as hidden, so the last release requests the end in
    // that case too.
    const bool visible = main && main->Visible();
    if (!visible && host.InstanceCount == 0)
        m_context.requestEnd(PlugInContext::EndRequest::LastRelease);
}

bool LNSPlugInAPI::Visible() const
{
    return m_context.main().Visible();
}

void LNSPlugInAPI::setVisible(bool bNewValue)
{
    m_context.main().setVisible(bNewValue);
}

// Reads one edge in twips and divides by the twips per pixel of its own axis, vertical for Height
// and Top, horizontal for Width and Left. With 20 twips per pixel, 50 twips give 2.5 and so 2
// pixels, while 70 give 3.5 and so 4.
std::int32_t LNSPlugInAPI::edge(Edge which) const
{
    const fMain &main = m_context.main();
    double twips = 0;
    int twipsPerPixel = 1;
    switch (which) {
    case Edge::Height:
        twips = main.Height();
        twipsPerPixel = ctl::screen::twipsPerPixelY();
        break;
    case Edge::Width:
        twips = main.Width();
        twipsPerPixel = ctl::screen::twipsPerPixelX();
        break;
    case Edge::Left:
        twips = main.Left();
        twipsPerPixel = ctl::screen::twipsPerPixelX();
        break;
    case Edge::Top:
        twips = main.Top();
        twipsPerPixel = ctl::screen::twipsPerPixelY();
        break;
    }
    // Rounded to the nearest integer, halves to the even neighbour.
    const double pixels = std::nearbyint(twips / twipsPerPixel);
    // Written as a negated range test so that NaN, which fails both comparisons, also raises the
    // error instead of reaching the cast.
    if (!(pixels >= std::numeric_limits<std::int32_t>::min() && pixels <= std::numeric_limits<std::int32_t>::max()))
        throw platform::Error(6, QStringLiteral("Overflow"), identity::kErrorSource);
    return std::int32_t(pixels);
}

void LNSPlugInAPI::setEdge(Edge which, std::int32_t pixels)
{
    fMain &main = m_context.main();
    // Only the size is locked by a fixed border; Left and Top can still be written. This test
    // precedes the state test, so a minimised window with a fixed border reports the read-only
    // error for its size.
    if (which == Edge::Height || which == Edge::Width) {
        const int border = main.BorderStyle();
        if (border == kBorderFixedSingle || border == kBorderFixedDialog || border == kBorderFixedToolWindow)
            raiseReadOnly(m_context);
    }
    if (main.WindowState() != kStateNormal)
        automation::raise(automation::kErrPlugIn, apiText(m_context, automation::kApiMinimizedOrMaximized));
    switch (which) {
    case Edge::Height:
        // The factor becomes a double before multiplying, so large values do not overflow an int:
        // 200000000 pixels at 15 twips are 3000000000.
        main.setHeight(double(ctl::screen::twipsPerPixelY()) * pixels);
        break;
    case Edge::Width:
        main.setWidth(double(ctl::screen::twipsPerPixelX()) * pixels);
        break;
    case Edge::Left:
        main.setLeft(double(ctl::screen::twipsPerPixelX()) * pixels);
        break;
    case Edge::Top:
        main.setTop(double(ctl::screen::twipsPerPixelY()) * pixels);
        break;
    }
}

std::int32_t LNSPlugInAPI::Height() const { return edge(Edge::Height); }
void LNSPlugInAPI::setHeight(std::int32_t lHeight) { setEdge(Edge::Height, lHeight); }
std::int32_t LNSPlugInAPI::Width() const { return edge(Edge::Width); }
void LNSPlugInAPI::setWidth(std::int32_t lWidth) { setEdge(Edge::Width, lWidth); }
std::int32_t LNSPlugInAPI::Left() const { return edge(Edge::Left); }
void LNSPlugInAPI::setLeft(std::int32_t lLeft) { setEdge(Edge::Left, lLeft); }
std::int32_t LNSPlugInAPI::Top() const { return edge(Edge::Top); }
void LNSPlugInAPI::setTop(std::int32_t lTop) { setEdge(Edge::Top, lTop); }

bool LNSPlugInAPI::Minimized() const
{
    // A maximised window gives false, just as a normal one does.
    return m_context.main().WindowState() == kStateMinimized;
}

void LNSPlugInAPI::setMinimized(bool bMinimized)
{
    fMain &main = m_context.main();
    try {
        // Writing false sets the normal state, so it also takes a maximised window back to normal.
        main.setWindowState(bMinimized ? kStateMinimized : kStateNormal);
    } catch (const std::exception &) {
        // A window that refuses the state keeps its own; the visibility rule
        // below still applies.
    }
    // The state stays set and takes effect when the window is shown.
    if (!main.Visible())
        automation::raise(automation::kErrPlugIn, apiText(m_context, automation::kApiMinimizedWhileHidden));
}

QString LNSPlugInAPI::ManufacturerID() const { return identity::kManufacturerId; }
void LNSPlugInAPI::setManufacturerID(const QString &) { raiseReadOnly(m_context); }
QString LNSPlugInAPI::ManufacturerName() const { return identity::kManufacturerName; }
void LNSPlugInAPI::setManufacturerName(const QString &) { raiseReadOnly(m_context); }
QString LNSPlugInAPI::LcaVersion() const { return identity::kLcaVersion; }
void LNSPlugInAPI::setLcaVersion(const QString &) { raiseReadOnly(m_context); }
QString LNSPlugInAPI::Version() const { return identity::kVersion; }
void LNSPlugInAPI::setVersion(const QString &) { raiseReadOnly(m_context); }
QString LNSPlugInAPI::Name() const { return identity::kName; }
void LNSPlugInAPI::setName(const QString &) { raiseReadOnly(m_context); }

QString LNSPlugInAPI::DevelopmentProgramId() const
{
    return m_context.host.DevelopmentProgramId;
}

void LNSPlugInAPI::setDevelopmentProgramId(QString newval)
{
    // A text of any other length clears the stored value instead of keeping the earlier one: 15
    // characters after a valid 16 leave it empty. The characters themselves are not checked.
    m_context.host.DevelopmentProgramId = newval.size() == 16 ? std::move(newval) : QString();
}
