/*
 * Checks the four moves that restack a board's component list in place, with index 0 as the back
 * and the last element as the front. Each case builds a fresh list of one-letter components,
 * passes it to a move through a shared function pointer type, and reads the result back as a
 * string of ids. A move returns true when it changed the order and false when the component was
 * already at that end. It throws ValueError when the component can't be found.
 */
#include "services/layout/z_order.h"

#include <gtest/gtest.h>

#include "components/components.h"
#include "core/errors.h"

namespace lumora {
namespace {

using Move = bool (*)(std::vector<ComponentPtr>&, const BoardComponent&);

struct Stack {
    std::vector<ComponentPtr> components;

    explicit Stack(const std::string& names) {
        for (char n : names) {
            components.push_back(std::make_shared<TextComponent>(
                std::string(1, n), Fields{{"id", std::string(1, n)}, {"x", 0.1}, {"y", 0.2}}));
        }
    }
    // The reference is to the component itself, not to its slot in the vector, so it stays valid
    // while a move reorders the pointers. With duplicate ids the first match wins.
    const BoardComponent& operator[](char name) const {
        for (const auto& c : components) {
            if (c->id == std::string(1, name)) {
                return *c;
            }
        }
        throw std::logic_error("no such component");
    }
    std::string order() const {
        std::string out;
        for (const auto& c : components) {
            out += c->id;
        }
        return out;
    }
};

TEST(ZOrder, MovesRestackTheList) {
    struct Case {
        Move move;
        char which;
        const char* order;
    };
    // From ABCD, one step forward swaps B with C and gives ACBD, while bringing B to the front
    // gives ACDB; the others keep their relative order.
    const Case cases[] = {
        {bring_forward, 'B', "ACBD"},  {send_backward, 'C', "ACBD"},
        {bring_to_front, 'A', "BCDA"}, {send_to_back, 'D', "DABC"},
        {bring_to_front, 'C', "ABDC"}, {send_to_back, 'B', "BACD"},
        {bring_to_front, 'B', "ACDB"}, {send_to_back, 'C', "CABD"},
    };
    for (const auto& k : cases) {
        Stack s("ABCD");
        EXPECT_TRUE(k.move(s.components, s[k.which])) << k.which;
        EXPECT_EQ(s.order(), k.order) << k.which;
        for (const auto& c : s.components) {
            EXPECT_EQ(c->x, 0.1);
            EXPECT_EQ(c->y, 0.2);
        }
    }
}

TEST(ZOrder, AMoveTowardTheEndItIsAlreadyAtChangesNothing) {
    struct Case {
        Move move;
        char which;
    };
    const Case cases[] = {{bring_forward, 'D'}, {bring_to_front, 'D'}, {send_backward, 'A'},
                          {send_to_back, 'A'}};
    for (const auto& k : cases) {
        Stack s("ABCD");
        EXPECT_FALSE(k.move(s.components, s[k.which]));
        EXPECT_EQ(s.order(), "ABCD");
    }
    // A lone component is at both ends at once, so none of the moves can change anything.
    for (Move move : {bring_forward, send_backward, bring_to_front, send_to_back}) {
        Stack one("A");
        EXPECT_FALSE(move(one.components, one['A']));
        EXPECT_EQ(one.order(), "A");
    }
}

TEST(ZOrder, AComponentNotOnTheBoardIsRefused) {
    TextComponent stranger(Fields{{"id", "Z"}});
    TextComponent same_id_other_kind(Fields{{"id", "B"}});
    // Shares its id with B in the list, so only the kind tells them apart.
    same_id_other_kind.kind = "list";
    for (Move move : {bring_forward, send_backward, bring_to_front, send_to_back}) {
        std::vector<ComponentPtr> empty;
        // Caught by hand because the message is checked too, not just the type.
        try {
            move(empty, stranger);
            ADD_FAILURE() << "not refused";
        } catch (const ValueError& e) {
            EXPECT_STREQ(e.what(), "Component is not on this board.");
        }
        Stack s("ABCD");
        EXPECT_THROW(move(s.components, stranger), ValueError);
        EXPECT_THROW(move(s.components, same_id_other_kind), ValueError);
        EXPECT_EQ(s.order(), "ABCD");
    }
}

TEST(ZOrder, TheComponentItselfIsFoundBeforeARecordWithTheSameId) {
    Stack s("ABC");
    // A copy of C (same kind and id) stands at the front of the list.
    auto copy = std::make_shared<TextComponent>("C copy", Fields{{"id", "C"}});
    s.components.insert(s.components.begin(), copy);
    // The list is now copy, A, B, C. Looking up 'C' by name would return the copy, so the original
    // is taken by index.
    const BoardComponent& real_c = *s.components[3];
    EXPECT_TRUE(send_to_back(s.components, real_c));
    // Both ids read "C", so only addresses can tell them apart. Had the copy been matched, it was
    // already at the back and the move would have returned false.
    EXPECT_EQ(s.components[0].get(), &real_c);
    EXPECT_EQ(s.components[1], copy);

    // A record that is not in the list is found by kind and id.
    TextComponent snapshot_of_a(Fields{{"id", "A"}});
    // The list holds C, C, A, B here, so moving A to the end gives CCBA.
    EXPECT_TRUE(bring_to_front(s.components, snapshot_of_a));
    EXPECT_EQ(s.order(), "CCBA");
}

}  // namespace
}  // namespace lumora
