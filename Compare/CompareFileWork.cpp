/*
 * Implements the comparison tree's nodes and the labels shown for match levels and statuses. A
 * node records each catalog item that matched it and raises its status from not found to name to
 * content. Its five digests are filled either in bulk by SetDigests from a prefetched read or
 * lazily by Digest on first request, and m_computed's bits mark which are held. The destructor
 * takes subtrees apart with an explicit stack.
 */
#include "Compare/CompareFileWork.h"

#include "libfqx/digest/fqx_digest.h"
#include "libfqx/text/fqx_convert.h"
#include "platform/file_attributes.h"
#include "util/DigestUtil.h"

namespace hdx {
namespace {

// Seven level labels, then the status labels of 0 to 2.
constexpr const wchar_t* kLabels[10] = {
    L"Unknown",         L"ファイル名",         L"ハッシュ値(CRC32)",    L"ハッシュ値(MD5)",  L"ハッシュ値(SHA1)",
    L"ハッシュ値(SHA2-256)", L"ハッシュ値(SHA2-512)", L"見つからなかった", L"見つかった", L"見つかった",
};
// The status labels start after the seven level labels, at index 7.
constexpr int kStatusLabels = 7;

// In the order of the fqx digest kinds: kDigestCrc32 is bit 0.
using Calc = std::wstring (*)(const std::wstring&, const std::atomic<bool>*);
// Index i of both tables is digest bit i, so Digest and SetDigests share one numbering: index 3 is
// SHA-256 with bit value 8.
constexpr Calc kCalcs[5] = {CalcFileCrc32, CalcFileMd5, CalcFileSha1, CalcFileSha256, CalcFileSha512};
constexpr std::string fqx::FqxFileDigests::*kTexts[5] = {
    &fqx::FqxFileDigests::crc32, &fqx::FqxFileDigests::md5, &fqx::FqxFileDigests::sha1,
    &fqx::FqxFileDigests::sha256, &fqx::FqxFileDigests::sha512};

}  // namespace

const wchar_t* CompareLevelLabel(int level) {
  // A level outside the matching range falls back to label 0.
  return level >= COMPARE_MATCH_NAME && level <= COMPARE_MATCH_SHA512 ? kLabels[level] : kLabels[0];
}

const wchar_t* CompareStatusLabel(int status) {
  // Any status other than the name and content ones takes offset 0, so an unknown value shows the
  // label of status 0.
  return kLabels[kStatusLabels + (status == COMPARE_STATUS_NAME || status == COMPARE_STATUS_CONTENT ? status : 0)];
}

CompareFileNode::~CompareFileNode() {
  // Children are freed one at a time from this stack rather than by nested destructors, so a deep
  // tree needs no call frame per level.
  std::vector<CompareFileNodePtr> pending = std::move(m_children);
  while (!pending.empty()) {
    CompareFileNodePtr node = std::move(pending.back());
    pending.pop_back();
    // Only the last owner takes the subtree apart; others keep it whole.
    if (node.use_count() != 1) continue;
    // Moving the grandchildren out first leaves the node's own destructor nothing to recurse into
    // when it is released.
    for (CompareFileNodePtr& child : node->m_children) pending.push_back(std::move(child));
    node->m_children.clear();
  }
}

bool CompareFileNode::IsFolder() const { return (m_findData.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0; }

// A drive root is stored without a name, so it shows its full path.
const std::wstring& CompareFileNode::DisplayName() const { return m_findData.name.empty() ? m_path : m_findData.name; }

void CompareFileNode::AddCompareMatch(uint32_t catalogId, uint32_t itemId, CompareMatchLevel level) {
  m_matches.push_back({catalogId, itemId, level});
  if (level == COMPARE_MATCH_NAME) {
    // A name match only lifts a node that was not found, so it never lowers a content match; every
    // other level sets content.
    if (m_status == COMPARE_STATUS_NOT_FOUND) m_status = COMPARE_STATUS_NAME;
  } else {
    m_status = COMPARE_STATUS_CONTENT;
  }
}

const std::wstring& CompareFileNode::Digest(size_t index) {
  if (!(m_computed & (1u << index))) {
    // Computed without a cancel flag, so the read runs to its end; later calls return the stored
    // text.
    m_digests[index] = kCalcs[index](m_path, nullptr);
    m_computed |= 1u << index;
  }
  return m_digests[index];
}

const std::wstring& CompareFileNode::GetCrc32() { return Digest(0); }
const std::wstring& CompareFileNode::GetMd5() { return Digest(1); }
const std::wstring& CompareFileNode::GetSha1() { return Digest(2); }
const std::wstring& CompareFileNode::GetSha256() { return Digest(3); }
const std::wstring& CompareFileNode::GetSha512() { return Digest(4); }

void CompareFileNode::SetDigests(unsigned which, const fqx::FqxFileDigests& digests) {
  for (size_t i = 0; i < 5; ++i) {
    // Only the digests named in which are copied; the rest keep their state, and Digest still
    // computes them on demand.
    if (!(which & (1u << i))) continue;
    m_digests[i] = fqx::AsciiToWide(digests.*kTexts[i]);
    m_computed |= 1u << i;
  }
}

// The root is a nameless node; each input path becomes one of its children.
CompareFileWork::CompareFileWork() : m_root(std::make_shared<CompareFileNode>()) {}

}  // namespace hdx
