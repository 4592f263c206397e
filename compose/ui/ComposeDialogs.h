// The compose windows' three small modal dialogs: "Message Options" (CDlgSchedule,
// whether and when a message is delivered later), "Open from Template"
// (CDlgSelectTemplate, a stored template to fill the message) and "Save Template"
// (CDlgTemplateName, the name a message is saved under as a template). Their
// decisions are compose/ScheduleAndTemplates.h; these classes wire the controls.
// Callers read the results after ShowModal returned wxID_OK. UI thread only.
#pragma once

#include <wx/dialog.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compose/ComposeExtMsgLogic.h"
#include "compose/ScheduleAndTemplates.h"
#include "storage/TemplateEntry.h"

class wxCheckBox;
class wxDatePickerCtrl;
class wxListCtrl;
class wxListEvent;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;
class wxTimePickerCtrl;

namespace missivant {

class CTemplateManager;

class CDlgSchedule : public wxDialog {
public:
    enum { IDD = 1032, IDC_TIME = 1207, IDC_DATE = 1208, IDC_SCHEDULED = 1209, IDC_TIME_ZONE = 1021 };

    // `choice` holds the current schedule (deliveryTime used when scheduled).
    CDlgSchedule(wxWindow* parent, const ScheduleChoice& choice);
    // The schedule after OK.
    const ScheduleChoice& GetChoice() const { return choice_; }
    wxCheckBox* GetScheduledBox() const { return scheduled_; }
    wxDatePickerCtrl* GetDatePicker() const { return date_; }
    wxTimePickerCtrl* GetTimePicker() const { return time_; }
    // The OK button's work: false (the dialog stays) when the pickers hold no valid time.
    bool Accept();

private:
    void OnScheduled(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    ScheduleChoice choice_;
    wxCheckBox* scheduled_ = nullptr;
    wxDatePickerCtrl* date_ = nullptr;
    wxTimePickerCtrl* time_ = nullptr;
};

class CDlgSelectTemplate : public wxDialog {
public:
    enum { IDD = 1079, IDC_LIST = 1602 };

    CDlgSelectTemplate(wxWindow* parent, CTemplateManager& templates, bool showPersonalised,
                       bool showStandard);
    // The chosen template after OK.
    const CTemplateEntry& GetTemplate() const { return chosen_; }
    wxListCtrl* GetList() const { return list_; }
    // Select's work: true (and the dialog ends with OK) when the selected row's
    // template could be read again unchanged.
    bool Accept();

private:
    void OnOk(wxCommandEvent& event);
    void OnActivated(wxListEvent& event);

    CTemplateManager& templates_;
    std::vector<TemplateChoice> rows_;
    CTemplateEntry chosen_;
    wxListCtrl* list_ = nullptr;
};

class CDlgTemplateName : public wxDialog {
public:
    enum { IDD = 1080, IDC_NAME = 1609, IDC_DESCRIPTION = 1851, IDC_FRAME = 1081 };

    // Empty texts keep the dialog's own caption, description and frame text.
    CDlgTemplateName(wxWindow* parent, CTemplateManager& templates, const std::string& name,
                     const std::string& caption = {}, const std::string& description = {},
                     const std::string& frameText = {});
    const std::string& GetTemplateName() const { return name_; }
    bool IsOverwrite() const { return overwrite_; }
    std::int32_t GetExistingId() const { return existingId_; }
    std::int32_t GetExistingPosition() const { return existingPosition_; }
    wxTextCtrl* GetNameBox() const { return nameBox_; }
    wxStaticText* GetDescription() const { return description_; }
    // OK's work: false (the dialog stays) for an empty name or a refused overwrite.
    bool Accept();

private:
    void OnOk(wxCommandEvent& event);

    CTemplateManager& templates_;
    std::string name_;
    bool overwrite_ = false;
    std::int32_t existingId_ = 0;
    std::int32_t existingPosition_ = 0;
    wxTextCtrl* nameBox_ = nullptr;
    wxStaticText* description_ = nullptr;
};

// The name question of Save as Template, answered by CDlgTemplateName over the
// profile's templates.
class CWxTemplateNameAsker final : public ITemplateNameAsker {
public:
    CWxTemplateNameAsker(wxWindow* parent, CTemplateManager& templates)
        : parent_(parent), templates_(templates) {}
    std::optional<TemplateNameAnswer> Ask(const std::string& preset, const std::string& description) override;

private:
    wxWindow* parent_;
    CTemplateManager& templates_;
};

}  // namespace missivant
