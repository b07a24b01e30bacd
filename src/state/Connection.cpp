// Clearing a connection record.
#include "state/Connection.h"

namespace modTools {

void ClearConnectionRecord(tConnection &record) {
    // QString::clear() leaves each field null as well as empty, so isNull() and isEmpty() both
    // hold afterwards.
    record.ServerUser.clear();
    record.ServerPwd.clear();
    record.PbxUser.clear();
    record.PbxPwd.clear();
    record.PhoneOrHost.clear();
    record.CustomField1.clear();
    record.CustomField2.clear();
}

}  // namespace modTools
