#include "exporter/rowdeflate/rowdeflate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace exporter::rowdeflate {

namespace {

using uchar = unsigned char;

constexpr size_t Window = 32768;
constexpr size_t MinMatch = 3;
constexpr size_t MaxMatch = 258;
// A match of the shortest length this far back or farther costs more than its three literals
// (zlib leaves such matches out too).
constexpr size_t TooFar = 4096;
// The most rows back tried before the hash chain: a page at 4:1 finds the row it repeats one row
// back (a row kept whole) and the one before it three rows back; narrow rows are left to the
// chain.
constexpr size_t RowsBack = 4;
// The length past which the first match the chain finds is taken.
constexpr size_t NiceLength = MaxMatch;
constexpr int HashBits = 15;
// Symbols a block holds before its codes are made and it is written: enough that its header (at
// most a few hundred bytes) is a small share, few enough that a band's codes follow its content.
constexpr size_t BlockSymbols = 1 << 15;

constexpr int LiteralLengthCodes = 286;
constexpr int DistanceCodes = 30;
constexpr int EndOfBlock = 256;
constexpr int LongestCode = 15;
constexpr int LongestLengthCode = 7;

constexpr std::array<uint16_t, 29> LengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> LengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> DistanceBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> DistanceExtra{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a block's header gives the code lengths of its code-length code.
constexpr std::array<uint8_t, 19> LengthCodeOrder{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Each length's code (0 to 28, for 257 to 285) and each distance's (by distance - 1 below 256,
// else by (distance - 1) >> 7, as zlib looks them up).
struct CodeTables
{
    std::array<uint8_t, MaxMatch + 1> OfLength{};
    std::array<uint8_t, 256> OfNearDistance{};
    std::array<uint8_t, 256> OfFarDistance{};

    CodeTables()
    {
        for (int Code = 0; Code < 29; ++Code)
            for (size_t Length = LengthBase[size_t(Code)];
                 Length < (Code == 28 ? MaxMatch + 1 : size_t(LengthBase[size_t(Code) + 1])); ++Length)
                OfLength[Length] = uint8_t(Code);
        OfLength[MaxMatch] = 28; // 258 has a code of its own, not 227 + 31 of code 27
        for (int Code = 0; Code < 30; ++Code) {
            const size_t From = DistanceBase[size_t(Code)] - 1;
            const size_t To = (Code == 29 ? Window : DistanceBase[size_t(Code) + 1] - 1u);
            for (size_t Less = From; Less < To; ++Less) {
                if (Less < 256)
                    OfNearDistance[Less] = uint8_t(Code);
                else
                    OfFarDistance[Less >> 7] = uint8_t(Code);
            }
        }
    }
    int distanceCode(size_t Distance) const
    {
        const size_t Less = Distance - 1;
        return Less < 256 ? OfNearDistance[Less] : OfFarDistance[Less >> 7];
    }
};

const CodeTables &codeTables()
{
    static const CodeTables Tables;
    return Tables;
}

// Appends bits, least significant first, as deflate packs them.
class BitWriter
{
public:
    explicit BitWriter(std::vector<uchar> &Out_) : Out(Out_) {}

    // ASSUMPTION: Count is at most 32 and Bits has no bits above Count.
    void put(uint32_t Bits, int Count)
    {
        Held |= uint64_t(Bits) << Filled;
        Filled += Count;
        if (Filled >= 32) {
            const uchar Bytes[4] = {uchar(Held), uchar(Held >> 8), uchar(Held >> 16), uchar(Held >> 24)};
            Out.insert(Out.end(), Bytes, Bytes + 4);
            Held >>= 32;
            Filled -= 32;
        }
    }
    // Fills the last byte with zeros and writes what is held.
    void toByte()
    {
        while (Filled > 0) {
            Out.push_back(uchar(Held));
            Held >>= 8;
            Filled = std::max(0, Filled - 8);
        }
        Held = 0;
    }

private:
    std::vector<uchar> &Out;
    uint64_t Held = 0;
    int Filled = 0;
};

// Sets Lengths[Symbol] to the length of each symbol's code in a Huffman code of Frequencies,
// none longer than Longest (0 for a symbol that does not occur). With fewer than two symbols
// that occur, the code gets two (the first symbols that do not occur taking the place): a
// complete code of lengths 1, which every inflater takes.
void huffmanLengths(const uint32_t *Frequencies, int Symbols, int Longest, uint8_t *Lengths)
{
    std::vector<std::pair<uint32_t, int>> Leaves; // frequency, symbol
    for (int Symbol = 0; Symbol < Symbols; ++Symbol)
        if (Frequencies[Symbol] > 0)
            Leaves.push_back({Frequencies[Symbol], Symbol});
    for (int Symbol = 0; Leaves.size() < 2 && Symbol < Symbols; ++Symbol)
        if (Frequencies[Symbol] == 0)
            Leaves.push_back({1, Symbol});
    std::fill(Lengths, Lengths + Symbols, uint8_t(0));
    std::sort(Leaves.begin(), Leaves.end());
    const size_t Count = Leaves.size();
    std::vector<uint64_t> Weight(2 * Count);
    std::vector<size_t> Parent(2 * Count);
    std::vector<int> Depth(2 * Count);
    for (;;) {
        // Two queues: the leaves in order of weight, and the inner nodes, made in order of
        // weight too; each step joins the two lightest of both.
        for (size_t Leaf = 0; Leaf < Count; ++Leaf)
            Weight[Leaf] = Leaves[Leaf].first;
        size_t NextLeaf = 0, NextInner = Count, Made = Count;
        const auto lightest = [&] {
            if (NextLeaf < Count && (NextInner == Made || Weight[NextLeaf] <= Weight[NextInner]))
                return NextLeaf++;
            return NextInner++;
        };
        while (Made < 2 * Count - 1) {
            const size_t A = lightest();
            const size_t B = lightest();
            Weight[Made] = Weight[A] + Weight[B];
            Parent[A] = Parent[B] = Made;
            ++Made;
        }
        Depth[2 * Count - 2] = 0;
        int Deepest = 0;
        for (size_t Node = 2 * Count - 2; Node-- > 0;) {
            Depth[Node] = Depth[Parent[Node]] + 1;
            Deepest = std::max(Deepest, Depth[Node]);
        }
        if (Deepest <= Longest)
            break;
        // Too deep: flatten the frequencies and build again (rare: only when some symbols are
        // thousands of times rarer than others).
        for (auto &[Frequency, Symbol] : Leaves)
            Frequency = std::max<uint32_t>(1, Frequency >> 1);
        std::sort(Leaves.begin(), Leaves.end());
    }
    for (size_t Leaf = 0; Leaf < Count; ++Leaf)
        Lengths[Leaves[Leaf].second] = uint8_t(Depth[Leaf]);
}

// The canonical code of the lengths (RFC 1951, 3.2.2), each code's bits reversed to be written
// least significant first.
void canonicalCodes(const uint8_t *Lengths, int Symbols, uint16_t *Codes)
{
    int Count[LongestCode + 1] = {};
    for (int Symbol = 0; Symbol < Symbols; ++Symbol)
        ++Count[Lengths[Symbol]];
    Count[0] = 0;
    int Next[LongestCode + 2] = {};
    int Code = 0;
    for (int Bits = 1; Bits <= LongestCode; ++Bits) {
        Code = (Code + Count[Bits - 1]) << 1;
        Next[Bits] = Code;
    }
    for (int Symbol = 0; Symbol < Symbols; ++Symbol) {
        const int Length = Lengths[Symbol];
        if (Length == 0) {
            Codes[Symbol] = 0;
            continue;
        }
        int Value = Next[Length]++;
        int Reversed = 0;
        for (int Bit = 0; Bit < Length; ++Bit, Value >>= 1)
            Reversed = (Reversed << 1) | (Value & 1);
        Codes[Symbol] = uint16_t(Reversed);
    }
}

// A match (Length of at least MinMatch, Distance) or none (Length 0).
struct Match
{
    size_t Length = 0;
    size_t Distance = 0;
};

size_t commonLength(const uchar *A, const uchar *B, size_t Most)
{
    size_t Length = 0;
    while (Length + 8 <= Most) {
        uint64_t X, Y;
        std::memcpy(&X, A + Length, 8);
        std::memcpy(&Y, B + Length, 8);
        if (X != Y)
            return Length + size_t(__builtin_ctzll(X ^ Y) / 8); // ASSUMPTION: a little-endian machine
        Length += 8;
    }
    while (Length < Most && A[Length] == B[Length])
        ++Length;
    return Length;
}

class Encoder
{
public:
    Encoder(const uchar *Data_, size_t Start_, size_t Size_, size_t RowLength_, int PixelBytes_, int ChainDepth_,
            std::vector<uchar> &Out_)
        : Data(Data_), Start(Start_), Size(Size_), RowLength(std::max<size_t>(1, RowLength_)),
          PixelBytes(size_t(std::clamp(PixelBytes_, 1, 8))), ChainDepth(std::max(0, ChainDepth_)), Bits(Out_),
          Head(size_t(1) << HashBits, -1), Previous(Window, -1)
    {
        // The distances tried first: the byte and the pixel before, then the rows above.
        Fixed.push_back(1);
        if (PixelBytes > 1)
            Fixed.push_back(PixelBytes);
        for (size_t Back = 1; Back <= RowsBack && Back * RowLength <= Window; ++Back)
            if (Back * RowLength > Fixed.back())
                Fixed.push_back(Back * RowLength);
        Symbols.reserve(BlockSymbols + 1);
    }

    void run(bool Last)
    {
        // The dictionary's rows that differ from the one above, in the chain.
        const size_t From = Start > Window ? Start - Window : 0;
        for (size_t At = From; At < Start; ++At) {
            enterRow(At);
            if (Chained)
                insert(At);
        }
        size_t At = Start;
        if (At < Size)
            enterRow(At);
        // Greedy: the longest match at each position. Comparing it with the one a byte later
        // first (zlib's lazy matching) made the benchmark's 2:1 and 4:1 pages no smaller.
        while (At < Size) {
            const Match Now = find(At);
            if (Now.Length < MinMatch) {
                literal(At);
                advance(At, 1);
            } else {
                match(Now);
                advance(At, Now.Length);
            }
        }
        writeBlock(Last);
        if (!Last) {
            // An empty stored block (header bits 000, then its lengths on a byte boundary).
            Bits.put(0, 3);
            Bits.toByte();
            Bits.put(0xffff0000u, 32);
        }
        Bits.toByte();
    }

private:
    // Notes the row At lies in: whether it goes into the hash chain. A row stored as "Up" (zeros
    // in the exporter's rows, found one byte back) does not; every other does, a row kept whole
    // too: the next different row finds its shifted pieces there (a figure moved by a pixel).
    void enterRow(size_t At)
    {
        if (At >= RowBegin && At < RowEnd)
            return;
        RowBegin = At / RowLength * RowLength;
        RowEnd = std::min(Size, RowBegin + RowLength);
        Chained = Data[RowBegin] != 2;
    }

    static uint32_t hashAt(const uchar *Bytes)
    {
        uint32_t Value;
        std::memcpy(&Value, Bytes, 4);
        return (Value * 2654435761u) >> (32 - HashBits);
    }

    // Puts At in the chain, but for a position inside a run of one byte (transparent black):
    // the byte before finds those, and their chains are what makes a general search long.
    // Positions inside runs of a pixel of three bytes stay: leaving them out made the 4:1 pages
    // 5 % larger.
    void insert(size_t At)
    {
        if (At + 4 > Size || (At >= 1 && std::memcmp(Data + At, Data + At - 1, 4) == 0))
            return;
        int32_t &First = Head[hashAt(Data + At)];
        Previous[At % Window] = First;
        First = int32_t(At);
    }

    // Moves past Count bytes from At, each put in the chain when its row is.
    void advance(size_t &At, size_t Count)
    {
        for (const size_t End = At + Count; At < End;) {
            enterRow(At);
            const size_t Stop = std::min(End, RowEnd);
            if (Chained)
                for (; At < Stop; ++At)
                    insert(At);
            At = Stop;
        }
        if (At < Size)
            enterRow(At);
    }

    Match find(size_t At) const
    {
        Match Best;
        const size_t Most = std::min(MaxMatch, Size - At);
        if (Most < MinMatch)
            return Best;
        const uchar *Here = Data + At;
        for (const size_t Distance : Fixed) {
            if (Distance > At)
                break;
            const size_t Length = commonLength(Here, Here - Distance, Most);
            if (Length > Best.Length && (Length > MinMatch || Distance <= TooFar)) {
                Best = {Length, Distance};
                if (Length == Most)
                    return Best;
            }
        }
        if (!Chained || At + 4 > Size || Best.Length >= NiceLength)
            return Best;
        int32_t Candidate = Head[hashAt(Here)];
        for (int Tried = 0; Candidate >= 0 && Tried < ChainDepth; ++Tried) {
            const size_t Distance = At - size_t(Candidate);
            if (Distance > Window || Distance == 0)
                break; // the rest of the chain is farther still
            const uchar *There = Data + Candidate;
            if (There[Best.Length] == Here[Best.Length] || Best.Length == 0) {
                const size_t Length = commonLength(Here, There, Most);
                if (Length > Best.Length && (Length > MinMatch || Distance <= TooFar)) {
                    Best = {Length, Distance};
                    if (Length >= NiceLength || Length == Most)
                        break;
                }
            }
            const int32_t Next = Previous[size_t(Candidate) % Window];
            if (Next >= Candidate)
                break; // the slot was taken by a later position: the chain ends here
            Candidate = Next;
        }
        return Best;
    }

    void literal(size_t At)
    {
        Symbols.push_back(Data[At]);
        ++LiteralFrequency[Data[At]];
        if (Symbols.size() >= BlockSymbols)
            writeBlock(false);
    }

    void match(const Match &Found)
    {
        const CodeTables &Tables = codeTables();
        Symbols.push_back(uint32_t(Found.Length) << 16 | uint32_t(Found.Distance - 1));
        ++LiteralFrequency[257 + Tables.OfLength[Found.Length]];
        ++DistanceFrequency[size_t(Tables.distanceCode(Found.Distance))];
        if (Symbols.size() >= BlockSymbols)
            writeBlock(false);
    }

    // Writes the symbols held as one block with its own codes, then holds none.
    void writeBlock(bool Final)
    {
        const CodeTables &Tables = codeTables();
        LiteralFrequency[EndOfBlock] = 1;
        std::array<uint8_t, LiteralLengthCodes + DistanceCodes> Lengths{};
        huffmanLengths(LiteralFrequency.data(), LiteralLengthCodes, LongestCode, Lengths.data());
        huffmanLengths(DistanceFrequency.data(), DistanceCodes, LongestCode, Lengths.data() + LiteralLengthCodes);
        int Literals = LiteralLengthCodes;
        while (Literals > 257 && Lengths[size_t(Literals) - 1] == 0)
            --Literals;
        int Distances = DistanceCodes;
        while (Distances > 1 && Lengths[size_t(LiteralLengthCodes + Distances) - 1] == 0)
            --Distances;
        // The lengths, literal/length codes then distance codes without a gap, run-length coded
        // with the code-length code's symbols 16 (repeat the last 3 to 6 times), 17 (3 to 10
        // zeros) and 18 (11 to 138 zeros); each entry a symbol and its extra bits.
        std::vector<uint8_t> All(Lengths.begin(), Lengths.begin() + Literals);
        All.insert(All.end(), Lengths.begin() + LiteralLengthCodes, Lengths.begin() + LiteralLengthCodes + Distances);
        struct Coded
        {
            uint8_t Symbol;
            uint8_t Extra;
        };
        std::vector<Coded> Runs;
        std::array<uint32_t, 19> LengthFrequency{};
        const auto emit = [&](uint8_t Symbol, uint8_t Extra) {
            Runs.push_back({Symbol, Extra});
            ++LengthFrequency[Symbol];
        };
        for (size_t Index = 0; Index < All.size();) {
            const uint8_t Value = All[Index];
            size_t Run = 1;
            while (Index + Run < All.size() && All[Index + Run] == Value)
                ++Run;
            Index += Run;
            if (Value == 0) {
                while (Run >= 11) {
                    const size_t Taken = std::min<size_t>(Run, 138);
                    emit(18, uint8_t(Taken - 11));
                    Run -= Taken;
                }
                if (Run >= 3) {
                    emit(17, uint8_t(Run - 3));
                    Run = 0;
                }
            } else {
                emit(Value, 0);
                --Run;
                while (Run >= 3) {
                    const size_t Taken = std::min<size_t>(Run, 6);
                    emit(16, uint8_t(Taken - 3));
                    Run -= Taken;
                }
            }
            for (; Run > 0; --Run)
                emit(Value, 0);
        }
        std::array<uint8_t, 19> LengthLengths{};
        huffmanLengths(LengthFrequency.data(), 19, LongestLengthCode, LengthLengths.data());
        std::array<uint16_t, 19> LengthCodes{};
        canonicalCodes(LengthLengths.data(), 19, LengthCodes.data());
        int Ordered = 19;
        while (Ordered > 4 && LengthLengths[LengthCodeOrder[size_t(Ordered) - 1]] == 0)
            --Ordered;

        Bits.put(uint32_t(Final) | 2u << 1, 3);
        Bits.put(uint32_t(Literals - 257), 5);
        Bits.put(uint32_t(Distances - 1), 5);
        Bits.put(uint32_t(Ordered - 4), 4);
        for (int Index = 0; Index < Ordered; ++Index)
            Bits.put(LengthLengths[LengthCodeOrder[size_t(Index)]], 3);
        for (const Coded &Each : Runs) {
            Bits.put(LengthCodes[Each.Symbol], LengthLengths[Each.Symbol]);
            if (Each.Symbol == 16)
                Bits.put(Each.Extra, 2);
            else if (Each.Symbol == 17)
                Bits.put(Each.Extra, 3);
            else if (Each.Symbol == 18)
                Bits.put(Each.Extra, 7);
        }

        std::array<uint16_t, LiteralLengthCodes> LiteralCodes{};
        std::array<uint16_t, DistanceCodes> DistanceCodesOf{};
        canonicalCodes(Lengths.data(), LiteralLengthCodes, LiteralCodes.data());
        canonicalCodes(Lengths.data() + LiteralLengthCodes, DistanceCodes, DistanceCodesOf.data());
        const uint8_t *DistanceLengths = Lengths.data() + LiteralLengthCodes;
        for (const uint32_t Symbol : Symbols) {
            const uint32_t Length = Symbol >> 16;
            if (Length == 0) {
                Bits.put(LiteralCodes[Symbol], Lengths[Symbol]);
                continue;
            }
            const int LengthCode = Tables.OfLength[Length];
            Bits.put(LiteralCodes[size_t(257 + LengthCode)], Lengths[size_t(257 + LengthCode)]);
            if (LengthExtra[size_t(LengthCode)] > 0)
                Bits.put(Length - LengthBase[size_t(LengthCode)], LengthExtra[size_t(LengthCode)]);
            const uint32_t Distance = (Symbol & 0xffff) + 1;
            const int DistanceCode = Tables.distanceCode(Distance);
            Bits.put(DistanceCodesOf[size_t(DistanceCode)], DistanceLengths[DistanceCode]);
            if (DistanceExtra[size_t(DistanceCode)] > 0)
                Bits.put(Distance - DistanceBase[size_t(DistanceCode)], DistanceExtra[size_t(DistanceCode)]);
        }
        Bits.put(LiteralCodes[EndOfBlock], Lengths[EndOfBlock]);
        Symbols.clear();
        LiteralFrequency.fill(0);
        DistanceFrequency.fill(0);
    }

    const uchar *Data;
    const size_t Start;
    const size_t Size;
    const size_t RowLength;
    const size_t PixelBytes;
    const int ChainDepth;
    BitWriter Bits;
    std::vector<size_t> Fixed;
    // The chain: the last position of each hash, and for each position in the window the one
    // before it of the same hash (-1: none).
    std::vector<int32_t> Head;
    std::vector<int32_t> Previous;
    // The row last entered, [RowBegin, RowEnd).
    size_t RowBegin = 1;
    size_t RowEnd = 0;
    bool Chained = false;
    // The block's symbols: a literal's byte, or a match's length << 16 | its distance - 1.
    std::vector<uint32_t> Symbols;
    std::array<uint32_t, LiteralLengthCodes> LiteralFrequency{};
    std::array<uint32_t, DistanceCodes> DistanceFrequency{};
};

} // namespace

std::vector<unsigned char> deflateRows(const uchar *Data, size_t Start, size_t Size, size_t RowLength, int PixelBytes,
                                       int ChainDepth, bool Last)
{
    std::vector<uchar> Out;
    Out.reserve((Size - Start) / 16 + 64);
    Encoder(Data, Start, Size, RowLength, PixelBytes, ChainDepth, Out).run(Last);
    return Out;
}

} // namespace exporter::rowdeflate
