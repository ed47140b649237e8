/*
 * Reads the object indexes of an interface object type by running a nested
 * NetworkParameterReadDevice and splitting its answer. run puts the arguments into the input
 * properties, runImpl packs two of them into the test info octets, and the answer's octets are
 * taken apart again into the output properties that ObjectIndexRead_Out reads. Failures leave
 * runImpl as exceptions.
 */
#include "zadode/services/ObjectIndexRead.h"

#include "zadode/services/NetworkParameterReadDevice.h"
#include "zadode/services/ServiceKeys.h"
#include "zadode/services/ServicesException.h"

namespace zadode {
namespace services {

const std::string ObjectIndexRead::ServiceTypeLabel = "ObjectIndexRead";

namespace {

// The property of an interface object type that lists the object indexes.
const unsigned char ObjectIndexPropertyId = 29;

} // namespace

void ObjectIndexRead::setDefaults(Service& service)
{
    // The casts give each default the type that run stores and the getters ask for; a bare 0 would
    // be an int.
    service.setProperty(keys::ObjectType_In, static_cast<unsigned short>(0));
    service.setProperty(keys::StartInstance_In, static_cast<unsigned char>(0));
    service.setProperty(keys::NumberOfInstances_In, static_cast<unsigned char>(0));
    service.setProperty(keys::ObjectType_Out, static_cast<unsigned short>(0));
    service.setProperty(keys::StartInstance_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::NumberOfInstances_Out, static_cast<unsigned char>(0));
    service.setProperty(keys::ObjectIndexes_Out, std::vector<unsigned char>());
}

bool ObjectIndexRead::run(unsigned short individualAddress, unsigned short objectType, unsigned char startInstance,
    unsigned char numberOfInstances)
{
    setIndividualAddress(individualAddress);
    setProperty(keys::ObjectType_In, objectType);
    setProperty(keys::StartInstance_In, startInstance);
    setProperty(keys::NumberOfInstances_In, numberOfInstances);
    return Service::run();
}

bool ObjectIndexRead::runImpl()
{
    // The order of the two octets matters, as the answer is taken apart in the same order: start
    // instance 1 with 3 instances is sent as 01 03.
    const std::vector<unsigned char> testInfo{
        getValue<unsigned char>(keys::StartInstance_In), getValue<unsigned char>(keys::NumberOfInstances_In)};
    NetworkParameterReadDevice read(*this);
    read.run(getIndividualAddress(), getValue<unsigned short>(keys::ObjectType_In), ObjectIndexPropertyId, testInfo);

    NetworkParameterReadDevice_Out answer(read);
    const std::vector<unsigned char>& result = answer.getTestInfoAndResult();
    // Guards result[0], result[1] and begin() + 2 below. An answer of exactly two octets passes
    // and gives an empty index list.
    if (result.size() < 2)
        throw DeviceErrorException("Invalid telegram length");
    setProperty(keys::ObjectType_Out, answer.getObjectType());
    setProperty(keys::StartInstance_Out, result[0]);
    setProperty(keys::NumberOfInstances_Out, result[1]);
    // What follows the two leading octets is the index list: 01 03 04 05 06 gives start instance
    // 1, number 3 and the indexes 4, 5 and 6.
    setProperty(keys::ObjectIndexes_Out, std::vector<unsigned char>(result.begin() + 2, result.end()));
    return true;
}

unsigned short ObjectIndexRead_Out::getObjectType() const
{
    return value<unsigned short>(keys::ObjectType_Out);
}

unsigned char ObjectIndexRead_Out::getStartInstance() const
{
    return value<unsigned char>(keys::StartInstance_Out);
}

unsigned char ObjectIndexRead_Out::getNumberOfInstances() const
{
    return value<unsigned char>(keys::NumberOfInstances_Out);
}

const std::vector<unsigned char>& ObjectIndexRead_Out::getObjectIndexes() const
{
    return reference<std::vector<unsigned char>>(keys::ObjectIndexes_Out);
}

} // namespace services
} // namespace zadode
