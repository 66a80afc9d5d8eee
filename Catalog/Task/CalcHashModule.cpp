/*
 * Stores the digests the preset switches on in a file's item from a single GetFileDigests call: a
 * table ties each switch to its request bit, its text in FqxFileDigests and its item digest kind,
 * and the same table drives both the request and the storing.
 */
#include "Catalog/Task/CalcHashModule.h"

#include "Catalog/CatalogTraversers.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Main/LibraryLog.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/digest/fqx_digest.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/text/fqx_convert.h"

namespace hdx::MakeCatalog {

CalcHashModule::~CalcHashModule() { LibraryLogLine(LOG_CHANNEL_INFO, L"CalcHashModule: destructed."); }

void CalcHashModule::Run(IReadFileItem* file) {
  CatalogItem& item = *file->GetItem();
  if (item.m_kind == ITEM_KIND_FOLDER) return;
  const MakeCatalogContext* context = file->GetContext();
  if (!context || !context->preset) return;
  const MakeCatalogPreset& preset = *context->preset;
  file->Progress();
  std::wstring path;
  if (!ChooseReadPath(file, preset.ArchiveOptionHash, &path)) return;

  // One row per digest; `text` is a member pointer, so one loop reads the matching field of the
  // result.
  struct Want {
    int32_t on;
    unsigned kind;
    std::string fqx::FqxFileDigests::*text;
    DigestKind digest;
  };
  const Want wants[] = {
      {preset.HashCRC32, fqx::kDigestCrc32, &fqx::FqxFileDigests::crc32, DigestKind::Crc32},
      {preset.HashMD5, fqx::kDigestMd5, &fqx::FqxFileDigests::md5, DigestKind::Md5},
      {preset.HashSHA1, fqx::kDigestSha1, &fqx::FqxFileDigests::sha1, DigestKind::Sha1},
      {preset.HashSHA2_256, fqx::kDigestSha256, &fqx::FqxFileDigests::sha256, DigestKind::Sha256},
      {preset.HashSHA2_512, fqx::kDigestSha512, &fqx::FqxFileDigests::sha512, DigestKind::Sha512},
  };
  // With CRC-32 and SHA-1 on, `which` is kDigestCrc32 | kDigestSha1 and the file is read once for
  // both.
  unsigned which = 0;
  for (const Want& want : wants)
    if (want.on) which |= want.kind;
  // No digest asked for: the file is not opened at all.
  if (!which) return;
  fqx::FqxFileDigests digests;
  // Only a failure that carries an error is reported, and only then may the old digests be kept.
  if (!fqx::GetFileDigests(path.c_str(), which, &digests, file->CancelFlag()) && digests.error) {
    file->ReportReadFailure(ReadErrorReason(digests.error));
    // A file of the size and time catalogued is the file the old digests
    // describe; one that changed gets none.
    if (file->NeedsRead() == 0 && file->GetOldItem() && SameSizeAndTimeAsCatalogued(item, *file->GetOldItem())) {
      const CatalogItem& old = *file->GetOldItem();
      for (const Want& want : wants)
        if (want.on) item.SetDigest(want.digest, old.GetDigest(want.digest));
      return;
    }
  }
  // On failure every text is empty, which clears the digest.
  for (const Want& want : wants)
    if (want.on) item.SetDigest(want.digest, fqx::AsciiToWide(digests.*want.text));
}

}  // namespace hdx::MakeCatalog
