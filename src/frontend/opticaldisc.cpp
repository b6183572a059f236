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
    Q_D(const OpticalDisc);
    return d->call<Ifaces::OpticalDisc>(ContentTypes(NoContent), &Ifaces::OpticalDisc::availableContent);
}

OpticalDisc::DiscType OpticalDisc::discType() const
{
    Q_D(const OpticalDisc);
    return d->call<Ifaces::OpticalDisc>(UnknownDiscType, &Ifaces::OpticalDisc::discType);
}

bool OpticalDisc::isAppendable() const
{
    Q_D(const OpticalDisc);
    return d->call<Ifaces::OpticalDisc>(false, &Ifaces::OpticalDisc::isAppendable);
}

bool OpticalDisc::isBlank() const
{
    Q_D(const OpticalDisc);
    return d->call<Ifaces::OpticalDisc>(false, &Ifaces::OpticalDisc::isBlank);
}

bool OpticalDisc::isRewritable() const
{
    Q_D(const OpticalDisc);
    return d->call<Ifaces::OpticalDisc>(false, &Ifaces::OpticalDisc::isRewritable);
}

qulonglong OpticalDisc::capacity() const
{
    Q_D(const OpticalDisc);
    return d->call<Ifaces::OpticalDisc>(qulonglong(0), &Ifaces::OpticalDisc::capacity);
}
