/*
 * Checks that the exception classes of the object server keep their code, name, message and own
 * class when they are cloned, rethrown or assigned. One table holds a row per class, and a single
 * loop runs the same checks on every row. The remaining tests cover catching by class and the
 * constructors that take a message.
 */
#include "objectserver/ObjectServerException.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace zadode::objectserver;

namespace {

// The functions hide the concrete class, so one loop can handle every row. Both factories return a
// new object that the caller must delete.
struct Family
{
    int code;
    const char* name;
    std::function<ObjectServerException*()> make;          // code alone
    std::function<ObjectServerException*()> makeNested;    // message and nested exception
    std::function<void(const Poco::Exception&)> isOwnClass; // throws when not
};

template <class E>
Family member(int code, const char* name)
{
    // make passes no code, so the code checked later must come from the default constructor of E.
    // The cast to a reference throws std::bad_cast when the object is not an E, which is how
    // isOwnClass reports a mismatch.
    return Family{code, name, [] { return new E(); },
                  [code] { return new E("msg", Poco::IOException("inner"), code); },
                  [](const Poco::Exception& e) { (void)dynamic_cast<const E&>(e); }};
}

const Family family[] = {
    member<ComObjectExistsException>(12289, "ComObject already exists in the Object Store (with the same number)"),
    member<ComObjectNotFoundException>(12290, "ComObject was not found in the Object Store"),
    member<ComObjectDataFormatException>(12291, "ComObject data format mismatch (datapoint size mismatch)"),
    member<GroupAddressExistsException>(12292, "GroupAddress already exists in the Object Store (with the same id)"),
    member<GroupAddressNotFoundException>(12293, "GroupAddress was not found in the Object Store"),
    member<AssociationExistsException>(12294, "Association exists between ComObject(s) and GroupAddress(es)"),
    member<AssociationNotFoundException>(12295, "No association exists"),
    member<InvalidAccessPortException>(12296, "Invalid Access Port: AccessPort has not been set"),
    member<InvalidObjectStoreException>(12297, "Invalid Object Store: ObjectStore has not been set"),
};

} // namespace

TEST(ObjectServerException, NamesCodesAndTexts)
{
    for (const Family& f : family)
    {
        SCOPED_TRACE(f.name);
        std::unique_ptr<ObjectServerException> e(f.make());
        EXPECT_EQ(f.code, e->code());
        // Wrapped in std::string so that the characters are compared and not the pointers.
        EXPECT_EQ(std::string(f.name), e->name());
        EXPECT_EQ(std::string(f.name), e->what());
        EXPECT_EQ("", e->message());
        // Without a message the text is the bare name, with no colon after it.
        EXPECT_EQ(std::string(f.name), e->displayText());
        EXPECT_NE(std::string(e->className()).find("Exception"), std::string::npos);

        // clone keeps the most-derived class, message, code and nested exception.
        std::unique_ptr<Poco::Exception> withNested(f.makeNested());
        std::unique_ptr<Poco::Exception> copy(withNested->clone());
        EXPECT_NO_THROW(f.isOwnClass(*copy));
        EXPECT_EQ("msg", copy->message());
        EXPECT_EQ(f.code, copy->code());
        // Ends the test on null, because the next check dereferences the pointer.
        ASSERT_NE(nullptr, copy->nested());
        EXPECT_EQ("I/O error: inner", copy->nested()->displayText());

        // rethrow through a base reference throws the own class.
        const ObjectServerException& base = *e;
        // EXPECT_THROW needs the class at compile time, and here only isOwnClass knows it.
        try
        {
            // A plain throw of base would slice the object to ObjectServerException; rethrow has
            // to be virtual to keep the derived class.
            base.rethrow();
            ADD_FAILURE() << "rethrow returned";
        }
        catch (const Poco::Exception& caught)
        {
            EXPECT_NO_THROW(f.isOwnClass(caught));
            EXPECT_EQ(f.code, caught.code());
        }
    }
    EXPECT_EQ(std::string("zadodeObjectServer exception"), ObjectServerException().name());
}

TEST(ObjectServerException, CaughtByClassAfterRethrowThroughBase)
{
    AssociationExistsException raised;
    const ObjectServerException& base = raised;
    EXPECT_THROW(base.rethrow(), AssociationExistsException);
    EXPECT_THROW(base.rethrow(), ObjectServerException);
}

TEST(ObjectServerException, MessageConstructors)
{
    // An empty argument adds no separator, while "arg" is joined to the message with a colon and a
    // space.
    EXPECT_EQ("m", GroupAddressNotFoundException("m", "").message());
    EXPECT_EQ("m: arg", GroupAddressNotFoundException("m", "arg").message());
    // The explicit 7 takes the place of the class's own code 12293.
    const GroupAddressNotFoundException withArg("m", "arg", 7);
    EXPECT_EQ(7, withArg.code());
    EXPECT_EQ("GroupAddress was not found in the Object Store: m: arg", withArg.displayText());

    const ComObjectDataFormatException dataFormat("ComObject Data Size mismatch", 12291);
    EXPECT_EQ("ComObject data format mismatch (datapoint size mismatch): ComObject Data Size mismatch",
              dataFormat.displayText());

    // Starts with code 12293 and an empty message, so both values checked below must come from the
    // assignment.
    GroupAddressNotFoundException assigned;
    assigned = withArg;
    EXPECT_EQ("m: arg", assigned.message());
    EXPECT_EQ(7, assigned.code());
}
