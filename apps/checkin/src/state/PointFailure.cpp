#include "state/PointFailure.h"

#include "api/PointApi.h"
#include "api/PointLog.h"
#include "api/ServerAddress.h"
#include "platform/SecureStore.h"
#include "state/BindingAdmin.h"

PointFailure PointFailure::of(std::exception_ptr error)
{
    PointFailure failure;
    if (!error)
        return failure;
    try {
        std::rethrow_exception(error);
    } catch (const ::BindNotAllowed &) {
        failure.kind = BindNotAllowed;
    } catch (const ::SecureStoreUnavailable &) {
        failure.kind = SecureStoreUnavailable;
    } catch (const ::PreferencesUnavailable &) {
        failure.kind = PreferencesUnavailable;
    } catch (const ApiException &api) {
        failure.kind = Api;
        failure.status = api.status;
        failure.code = api.code;
        failure.message = api.message;
        failure.rule = api.rule().value_or(QString());
    } catch (const OfflineException &) {
        failure.kind = Offline;
    } catch (const ServerAddressError &address) {
        failure.kind = ServerAddress;
        failure.addressProblem = int(address.problem);
    } catch (const std::exception &other) {
        failure.kind = Other;
        failure.message = QString::fromUtf8(other.what());
    } catch (...) {
        // Not an exception of ours or of the standard library: the screens show it as
        // a failure of its own kind, and the log says it was thrown.
        qCWarning(tarvoState) << "an operation failed with an error that is not a std::exception";
        failure.kind = Other;
    }
    return failure;
}
