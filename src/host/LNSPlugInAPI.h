#pragma once

#include <QString>

#include <cstdint>

class PlugInContext;

// The plug-in's automation object: what a director creates by the ProgID
// "Kalvorine_RMU48DSP.LNSPlugInAPI", configures through properties and drives
// with SendCommand. Every object of the process shares the context's main
// window, object server, open network and system and current device; an
// object keeps only its NetworkInterfaceName.
//
// Creating the first object fills the command and resource tables and loads
// the main window hidden; destroying the last one while the main window is
// hidden ends the plug-in (EndPlugIn, after a running command has returned).
//
// Failures are automation errors: platform::Error with source
// "Kalvorine_RMU48DSP" and an ApiText description:
//   20000 command 50: the registration in the network failed
//   20002 write of a read-only property
//   20003 command not supported
//   20004 object type not supported for this command
//   20005 object not found (also: no network open)
//   20006 network cannot be opened; window moved or sized while minimised or
//         maximised; Minimized written while the window is hidden
// Errors of the window or of the object server pass through unchanged.
// Geometry is in pixels; the main window measures in twips.
class LNSPlugInAPI
{
public:
    explicit LNSPlugInAPI(PlugInContext &context);
    ~LNSPlugInAPI();
    LNSPlugInAPI(const LNSPlugInAPI &) = delete;
    LNSPlugInAPI &operator=(const LNSPlugInAPI &) = delete;

    void SendCommand(std::int32_t commandId, std::int16_t objectClassId, const QString &objectName);

    bool Visible() const;
    void setVisible(bool bNewValue);

    // The open network's own name (not the value last assigned).
    QString networkName() const;
    // Opens the object server, the network and its first system.
    void setNetworkName(const QString &sNetworkName);
    // Empty: the local server; "Internet": a remote server over IP; any other
    // text: the network interface through which a remote server is reached.
    // Takes effect at the next opening.
    QString NetworkInterfaceName() const { return m_NetworkInterfaceName; }
    void setNetworkInterfaceName(const QString &sNetworkInterface) { m_NetworkInterfaceName = sNetworkInterface; }
    bool Remote() const;
    void setRemote(bool bNewValue);

    std::int32_t Height() const;
    void setHeight(std::int32_t lHeight);
    std::int32_t Width() const;
    void setWidth(std::int32_t lWidth);
    std::int32_t Left() const;
    void setLeft(std::int32_t lLeft);
    std::int32_t Top() const;
    void setTop(std::int32_t lTop);
    bool Minimized() const;
    void setMinimized(bool bMinimized);

    QString ManufacturerID() const;
    void setManufacturerID(const QString &newval);
    QString ManufacturerName() const;
    void setManufacturerName(const QString &newval);
    QString LcaVersion() const;
    void setLcaVersion(const QString &newval);
    QString Version() const;
    void setVersion(const QString &newval);
    QString Name() const;
    void setName(const QString &newval);

    QString DevelopmentProgramId() const;
    // Stored when exactly 16 characters long, otherwise an empty text.
    void setDevelopmentProgramId(QString newval);

private:
    enum class Edge { Height, Width, Left, Top };
    std::int32_t edge(Edge which) const;
    void setEdge(Edge which, std::int32_t pixels);

    PlugInContext &m_context;
    QString m_NetworkInterfaceName;
};
