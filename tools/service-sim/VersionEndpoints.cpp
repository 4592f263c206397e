// The version service of the product web host: get_version, register_version
// (both form calls, grammar-checked and recorded) and the files it offers
// (description documents, installers) served from the folder a test names.
#include <fstream>
#include <sstream>

#include "tools/service-sim/SimEndpoints.h"
#include "tools/service-sim/SimForm.h"
#include "tools/service-sim/SimVersions.h"

namespace missivant::sim {

// Takes the text by value and moves it in under the lock, so a concurrent Reply() sees either the
// old document or the new one, never a mix.
void SimVersions::SetReply(std::string xml) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(xml);
}
std::string SimVersions::Reply() const {
    std::lock_guard lock(mutex_);
    // The copy is made before the lock is released, so the caller can use it while another thread
    // sets a new reply.
    return reply_;
}
// The request path is appended to this text as it stands, so the folder needs no trailing slash.
void SimVersions::SetFilesFolder(std::string folder) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
}
std::string SimVersions::FilesFolder() const {
    std::lock_guard lock(mutex_);
    return folder_;
}
void SimVersions::AddStatus(int code) {
    std::lock_guard lock(mutex_);
    statuses_.push_back(code);
}
// Returns a snapshot in order of arrival, repeats included; later calls do not change it.
std::vector<int> SimVersions::Statuses() const {
    std::lock_guard lock(mutex_);
    return statuses_;
}
void SimVersions::ClearStatuses() {
    std::lock_guard lock(mutex_);
    statuses_.clear();
}

namespace {

// Accepts plain ASCII digits only: "12" passes, while "-1", "+1", " 1" and an empty value do not.
bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The fields of a version call, in their order; empty when they are right.
std::string CheckVersionForm(const std::string& body, bool withStatus) {
    std::vector<std::string> names = {"security_token", "strUsername", "strServer", "nVersionHash",
                                      "strVersionTC"};
    if (withStatus) names.push_back("nStatusCode");
    const FormFields form = ParseForm(body);
    // Comparing the counts first keeps form[i] within range in the loop below, and also refuses
    // extra or repeated fields.
    if (form.size() != names.size()) return "wrong number of fields";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first mismatch is reported by the expected name: with nVersionHash sent ahead of
        // strServer, the text is "field strServer missing or out of order".
        if (form[i].first != names[i]) return "field " + names[i] + " missing or out of order";
    }
    // The dereference relies on the loop above having found this field by name.
    if (!IsNumber(*FormValue(form, "nVersionHash"))) return "nVersionHash is not a number";
    if (withStatus && !IsNumber(*FormValue(form, "nStatusCode"))) return "nStatusCode is not a number";
    return {};
}

// The fields affect only the grammar check; the reply is whatever SetReply stored last, whichever
// version the client names. A refused form gets status 400 with the reason as its text.
void GetVersion(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    const std::string why = sim.Options().checkGrammar ? CheckVersionForm(req.body, false) : std::string();
    if (!why.empty()) return ReplyText(res, why, 400);
    res.status = 200;
    res.set_content(sim.Versions().Reply(), "text/xml; charset=utf-8");
}

// The check comes before AddStatus, so a refused form leaves no entry in Statuses(). An accepted
// one with nStatusCode=3 appends 3.
void RegisterVersion(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    const std::string why = sim.Options().checkGrammar ? CheckVersionForm(req.body, true) : std::string();
    if (!why.empty()) return ReplyText(res, why, 400);
    sim.Versions().AddStatus(std::stoi(*FormValue(ParseForm(req.body), "nStatusCode")));
    res.status = 200;
    res.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?><boolean>true</boolean>", "text/xml");
}

}  // namespace

// False means that no file was served and the response is untouched; true means that it is
// complete.
bool ServeVersionFile(ServiceSimulator& sim, const httplib::Request& req, httplib::Response& res) {
    const std::string folder = sim.Versions().FilesFolder();
    if (folder.empty() || req.method != "GET") return false;
    const std::string& path = req.path;
    // A bare "/" names no file. The ".." test matches anywhere in the path, so a name like
    // "notes..txt" is refused too.
    if (path.size() < 2 || path.find("..") != std::string::npos || path.find('\\') != std::string::npos)
        return false;
    // Binary mode keeps installer bytes unchanged. For a folder "/tmp/files", a request for
    // "/a/setup.bin" opens "/tmp/files/a/setup.bin".
    std::ifstream in(folder + path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    res.status = 200;
    res.set_content(bytes.str(), "application/octet-stream");
    return true;
}

// Both path prefixes lead to the same handlers, and so to the same stored reply and status list. A
// new call must be added under each prefix to be reachable both ways.
std::vector<SimEndpoint> VersionEndpoints() {
    return {
        {"POST", "/dqvt.asmx/get_version", GetVersion},
        {"POST", "/dqvt.asmx/register_version", RegisterVersion},
        {"POST", "/quorvexweb/quorvexapi/dqvt.asmx/get_version", GetVersion},
        {"POST", "/quorvexweb/quorvexapi/dqvt.asmx/register_version", RegisterVersion},
    };
}

}  // namespace missivant::sim

namespace missivant::sim {
// Until SetReply is called, the new object answers with a document whose ver_allow_update is
// false.
std::shared_ptr<SimVersions> MakeSimVersions() {
    return std::make_shared<SimVersions>();
}
}  // namespace missivant::sim
