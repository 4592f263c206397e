/*
 * Logs in to the service and takes the web session id from the reply, telling the user in a
 * message box when the request or the login is refused.
 */
#include "gateway/SessionId.h"

#include "gateway/ReplyFields.h"
#include "gateway/ServerStatus.h"
#include "gateway/ServiceApi.h"
#include "gateway/ServiceStrings.h"
#include "platform/UiServices.h"
#include "storage/SystemUtils.h"
#include "storage/TextUtils.h"

namespace missivant {

bool GetSessionId(CInternetSettings settings, std::string_view userName, std::string_view password,
                  std::string& sessionId) {
    if (!CheckOnline(true)) return false;
    std::string reply;
    const std::string caption = ServiceString(res::IDS_PRODUCT_TITLE);
    // On any result but 200 the box shows whatever ApiLoginSession left in reply.
    if (ApiLoginSession(std::move(settings), userName, password, reply) != 200) {
        MessageBoxes().Show(reply, BoxIcon::Information, caption);
        return false;
    }
    const CServerStatus status(reply);
    // Code 1 carries the session id as its text. If only blanks follow, the result is false with
    // no box shown, and sessionId has already been overwritten.
    if (status.GetCode() == 1) {
        sessionId = TrimBlanks(status.GetCleanText());
        return !sessionId.empty();
    }
    MessageBoxes().Show(
        "Missivant was not able to get a session ID, possibly because you are connecting to the incorrect "
        "server, "
        "your username and/or password is incorrect or there may have been a communication problem.\n\nSee "
        "the "
        "reason below (if any) and contact support if necessary.\n\nReason: " +
            std::string(StripLineEnd(reply)),
        BoxIcon::Information, caption);
    return false;
}

}  // namespace missivant
