/*
 * Adds the disc-specific getters to StorageVolume, each asking the backend object through call()
 * with a fallback for when there is none.
 */
#include <Hardel/Ifaces/opticaldisc.h>
#include <Hardel/opticaldisc.h>
#include <Hardel/private/opticaldisc_p.h>

using namespace Hardel;

OpticalDisc::OpticalDisc(QObject *backendObject)
    : StorageVolume(*new OpticalDiscPrivate(), backendObject)
{
}

OpticalDisc::~OpticalDisc() = default;

OpticalDisc::ContentTypes OpticalDisc::availableContent() const
{
    // The enumerator is wrapped so that the fallback has the getter's own type, a flag set.
    return d_func()->call(ContentTypes(NoContent), &Ifaces::OpticalDisc::availableContent);
}

OpticalDisc::DiscType OpticalDisc::discType() const
{
    // The fallback is -1, since 0 would claim a CD-ROM.
    return d_func()->call(UnknownDiscType, &Ifaces::OpticalDisc::discType);
}

bool OpticalDisc::isAppendable() const
{
    return d_func()->call(false, &Ifaces::OpticalDisc::isAppendable);
}

bool OpticalDisc::isBlank() const
{
    return d_func()->call(false, &Ifaces::OpticalDisc::isBlank);
}

bool OpticalDisc::isRewritable() const
{
    return d_func()->call(false, &Ifaces::OpticalDisc::isRewritable);
}

qulonglong OpticalDisc::capacity() const
{
    return d_func()->call(qulonglong(0), &Ifaces::OpticalDisc::capacity);
}
