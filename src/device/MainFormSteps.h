#pragma once

#include "catalogue/DeviceForm.h"
#include "catalogue/ReadMode.h"

#include <functional>

namespace device {

// The main window's steps of PrepareDeviceForm: the window set-up and the hint
// pane (given as functions by the window) and the read mode.
class MainFormSteps final : public catalogue::DeviceFormWindow
{
public:
    using SetUp = std::function<void(const catalogue::ModelInfo &)>;
    using Hint = std::function<void(const QString &hintSection, int hintIndex)>;

    MainFormSteps(catalogue::ReadModeContext readMode, SetUp setUp = {}, Hint hint = {})
        : m_readMode(readMode), m_setUp(std::move(setUp)), m_hint(std::move(hint))
    {
    }

    void SetUpForModel(const catalogue::ModelInfo &model) override
    {
        if (m_setUp)
            m_setUp(model);
    }
    void ReadValuesIntoEditors(const catalogue::ModelInfo &model) override
    {
        catalogue::ReadValuesIntoEditors(m_readMode, model);
    }
    void ShowHint(const QString &hintSection, int hintIndex) override
    {
        if (m_hint)
            m_hint(hintSection, hintIndex);
    }

private:
    catalogue::ReadModeContext m_readMode;
    SetUp m_setUp;
    Hint m_hint;
};

} // namespace device
