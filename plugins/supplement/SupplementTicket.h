#pragma once
// The supplementary ticket ("Zusatzzettel"): a page that goes onto the pallet beside the
// pallet ticket, with the job, the article, the batch and the number of plates the
// supplement stands for, large enough to be read from a fork-lift.
class TicketSurface;
struct ProductionRecord;

class SupplementTicket {
public:
    // Draws the ticket of `record`; nothing is changed.
    static void Draw(TicketSurface& surface, const ProductionRecord& record);
};
